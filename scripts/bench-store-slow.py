#!/usr/bin/env python3
"""Slow-client benchmark of the store (run by hand or by bench-store-scale.sh; not a test).

Keeps SLOW connections to the loopback PORT (the server or the proxy in front of it) that send
their request a byte a second: half of them dribble a request head, half a login form body
after a whole head. A connection the peer closes is opened again, so SLOW stay present. Meanwhile
a normal catalogue request goes out on a new connection every 50 ms for SECONDS seconds; prints
the latency (p50/p99/largest) of those answered with the categories and how many were not
(a request unanswered after 30 s counts as failed).

Usage: scripts/bench-store-slow.py PORT [SLOW] [SECONDS]   (default 500 slow clients, 10 s).
"""
import os
import socket
import sys
import threading
import time

from store_bench import exchange, percentile

HEAD = b"GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
BODY = (b"PUT /api/v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 4096\r\n\r\nnep=")
NORMAL = (b"GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kestrow 1.0\r\n"
          b"Connection: close\r\n\r\n")


def open_slow(port, index):
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        sock.sendall(HEAD if index % 2 == 0 else BODY)
        sock.setblocking(False)
        return sock
    except OSError:
        return None


def main():
    port = int(sys.argv[1])
    slow = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    clients = [open_slow(port, i) for i in range(slow)]
    reopened = [0]
    done = threading.Event()

    def dribble():
        while not done.wait(1.0):
            for i, sock in enumerate(clients):
                try:
                    if sock is None:
                        raise OSError
                    # A reply or a close from the peer ends this client; it starts again.
                    try:
                        if sock.recv(1, socket.MSG_PEEK) is not None:
                            raise OSError
                    except BlockingIOError:
                        pass
                    sock.send(b"a")
                except OSError:
                    if sock is not None:
                        sock.close()
                    clients[i] = open_slow(port, i)
                    reopened[0] += 1

    latencies = []
    failures = [0]
    lock = threading.Lock()

    def normal():
        seconds, reply = exchange(port, NORMAL)
        with lock:
            if reply and b'"s000005"' in reply:
                latencies.append(seconds)
            else:
                failures[0] += 1

    dribbler = threading.Thread(target=dribble)
    dribbler.start()
    present = sum(1 for sock in clients if sock is not None)
    threads = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        threads.append(threading.Thread(target=normal))
        threads[-1].start()
        time.sleep(0.05)  # one normal request every 50 ms, answered or not
    for thread in threads:
        thread.join()
    done.set()
    dribbler.join()
    for sock in clients:
        if sock is not None:
            sock.close()
    print(f"{slow} slow clients ({present} connected at the start, {reopened[0]} reopened after"
          f" the peer ended them): normal requests {len(latencies)} answered,"
          f" {failures[0]} failed; p50 {percentile(latencies, 0.5) * 1000:.1f} ms,"
          f" p99 {percentile(latencies, 0.99) * 1000:.1f} ms,"
          f" largest {max(latencies, default=0) * 1000:.1f} ms; load {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
