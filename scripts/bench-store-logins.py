#!/usr/bin/env python3
"""Login benchmark of the store server (run by hand; not a test, not run by CI).

Starts the built zekra-store-server with the demo catalogue on a free loopback port, registers
LOGINS accounts, then sends LOGINS logins at once while a client asks for the catalogue's
categories, each on a new connection. Prints how many logins succeeded, how long
the burst took, and the latency (p50/p99/largest) of catalogue requests sent every 50 ms during
it (a catalogue request unanswered after 30 s counts as failed).

Usage: scripts/bench-store-logins.py [LOGINS]   (default 200; SERVER overrides the server
       program, build/bin/zekra-store-server by default). Run it off the cores a measurement
       keeps, e.g. `taskset -c 2-7 scripts/bench-store-logins.py`.
       With PORT set, it starts no server and measures the one (or the proxy) on that
       loopback port instead; its accounts are named PREFIX<n> (PREFIX defaults to "bench").
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from store_bench import exchange, percentile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
def form(method, path, body):
    data = body.encode()
    return (f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kestrow 1.0\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            f"Content-Length: {len(data)}\r\nConnection: close\r\n\r\n").encode() + data


def status_code(reply):
    if not reply:
        return None
    match = re.search(rb'"statusCode"\s*:\s*"(s[0-9]+)"', reply)
    return match.group(1).decode() if match else None


def main():
    logins = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    server = os.environ.get("SERVER", os.path.join(HERE, "build/bin/zekra-store-server"))
    seed = os.environ.get("SEED_DIR", os.path.join(HERE, "build/bin/store-seed"))
    prefix = os.environ.get("PREFIX", "bench")
    work = tempfile.mkdtemp()
    process = None
    if os.environ.get("PORT"):
        port = int(os.environ["PORT"])
        server = f"the one on port {port}"
    else:
        arguments = [server, "--data", os.path.join(work, "data"), "--port", "0", "--seed-dir",
                     seed]
        # A server that limits registrations per client address is told to let this one make
        # its accounts.
        help_text = subprocess.run([server, "--help"], capture_output=True, text=True).stdout
        if "--address-hourly-limit" in help_text:
            arguments += ["--address-hourly-limit", str(logins * 4)]
        process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        if process:
            line = process.stdout.readline().decode()
            port = int(re.match(r"listening on 127\.0\.0\.1:(\d+)", line).group(1))
        digest = hashlib.md5(b"secret1").hexdigest()

        def register(i):
            body = (f"phone=&email={prefix}{i}%40example.org&name={prefix}{i}"
                    f"&password={digest}&passwordLevel=1&verificationToken=")
            return status_code(exchange(port, form("POST", "/api/v1/user", body))[1])

        registered = [None] * logins
        threads = [threading.Thread(target=lambda i=i: registered.__setitem__(i, register(i)))
                   for i in range(logins)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(f"machine: {os.cpu_count()} cores; load {os.getloadavg()}")
        print(f"server: {server}")
        print(f"registered: {registered.count('s000001')} of {logins}")

        codes = [None] * logins
        login_seconds = [None] * logins
        catalogue = []
        failures = [0]
        burst_done = threading.Event()

        # The catalogue is asked every 50 ms whether the one before was answered or not, so a
        # stall shows in every request sent during it.
        def probe_once():
            seconds, reply = exchange(port, form("GET", "/api/v1/store/categories", ""))
            if status_code(reply) == "s000005":
                catalogue.append(seconds)
            else:
                failures[0] += 1

        def probe():
            probes = []
            while not burst_done.is_set():
                probes.append(threading.Thread(target=probe_once))
                probes[-1].start()
                time.sleep(0.05)
            for thread in probes:
                thread.join()

        def login(i):
            body = f"nep={prefix}{i}&password={digest}"
            seconds, reply = exchange(port, form("PUT", "/api/v1/user/login", body))
            codes[i] = status_code(reply)
            login_seconds[i] = seconds

        prober = threading.Thread(target=probe)
        prober.start()
        time.sleep(0.2)
        start = time.monotonic()
        threads = [threading.Thread(target=login, args=(i,)) for i in range(logins)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        burst = time.monotonic() - start
        burst_done.set()
        prober.join()
        print(f"logins: {codes.count('s000002')} of {logins} succeeded in {burst:.2f} s"
              f" (other codes: {sorted(set(c for c in codes if c != 's000002'), key=str)})")
        answered = [t for t, c in zip(login_seconds, codes) if c == "s000002"]
        print(f"login latency: p50 {percentile(answered, 0.5) * 1000:.0f} ms,"
              f" p99 {percentile(answered, 0.99) * 1000:.0f} ms,"
              f" largest {max(answered, default=0) * 1000:.0f} ms")
        print(f"catalogue during the burst: {len(catalogue)} answered, {failures[0]} failed;"
              f" p50 {percentile(catalogue, 0.5) * 1000:.0f} ms,"
              f" p99 {percentile(catalogue, 0.99) * 1000:.0f} ms,"
              f" largest {max(catalogue, default=0) * 1000:.0f} ms")
    finally:
        if process:
            process.terminate()
            process.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
