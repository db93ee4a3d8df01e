#!/usr/bin/env python3
"""A local SMTP sink for the store's mail tests: takes every mail on 127.0.0.1:PORT and writes
each as a file N.eml into FOLDER (written under a temporary name, then renamed, so a reader
never sees half a mail). Prints "ready" once it listens. Usage: smtp_sink.py PORT FOLDER"""
import os
import sys
import time

from aiosmtpd.controller import Controller


class Keep:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "%06d.eml" % self.count)
        with open(path + ".part", "wb") as out:
            out.write(b"X-Envelope-To: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
            out.write(envelope.original_content or envelope.content)
        os.rename(path + ".part", path)
        return "250 OK"


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    controller = Controller(Keep(folder), hostname="127.0.0.1", port=port)
    controller.start()
    print("ready", flush=True)
    try:
        # Ends when the test closes the pipe or kills the process.
        while sys.stdin.read(1):
            pass
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
