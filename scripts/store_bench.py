"""What the store benchmarks (bench-store-logins.py, bench-store-slow.py) share: one request on
a new loopback connection, and percentiles of the latencies they measure."""
import socket
import time

TIMEOUT = 30.0


def exchange(port, request):
    """Sends one request on a new connection and returns (seconds, reply bytes or None)."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as sock:
            sock.sendall(request)
            reply = b""
            while True:
                piece = sock.recv(65536)
                if not piece:
                    break
                reply += piece
    except OSError:
        return time.monotonic() - start, None
    return time.monotonic() - start, reply


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0
