#!/usr/bin/env python3
"""Clients for bench/sandbox_http.sh that wrk cannot play: shoppers who
place orders (each order needs a cart of its own first), and slow clients
that send a header byte every few seconds while a normal client measures
how long its request takes. Loopback only; every loop is bounded in count
and time.

  sandbox_clients.py orders PORT [CONNECTIONS] [SECONDS]
  sandbox_clients.py slow PORT [SLOW_CLIENTS] [SECONDS] [BYTE_EVERY_SECONDS]
  sandbox_clients.py probe PORT [SECONDS]

The prober runs as a process of its own, so that the slow clients' loop
does not delay its measurements.
"""

import socket
import statistics
import sys
import threading
import time

HOST = "127.0.0.1"


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


class Connection:
    """One kept-alive HTTP/1.1 connection that keeps the cart cookie."""

    def __init__(self, port):
        self.sock = socket.create_connection((HOST, port), timeout=10)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""
        self.cookie = ""

    def post(self, path, body):
        head = f"POST {path} HTTP/1.1\r\nHost: {HOST}\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        if self.cookie:
            head += f"Cookie: {self.cookie}\r\n"
        data = body.encode()
        self.sock.sendall(head.encode() + f"Content-Length: {len(data)}\r\n\r\n".encode() + data)
        return self.receive()

    def get(self, path):
        self.sock.sendall(f"GET {path} HTTP/1.1\r\nHost: {HOST}\r\n\r\n".encode())
        return self.receive()

    def receive(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        head, _, rest = self.buffer.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        status = int(lines[0].split()[1])
        length = 0
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.lower() == "content-length":
                length = int(value)
            elif name.lower() == "set-cookie":
                self.cookie = value.strip().split(";")[0]
        while len(rest) < length:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            rest += chunk
        self.buffer = rest[length:]
        return status


def orders(port, connections=16, seconds=10.0):
    """Each connection adds an item to its cart, then submits the checkout
    page; both posts are timed apart."""
    admin = Connection(port)
    status = admin.post("/a/admin.dll", "merchant=1234&password=pw&zovaction=Accept+New+Checkout+HTML"
                        "&checkouthtml=%3Cform%3Epay%3C%2Fform%3E")
    if status != 200:
        sys.exit(f"the checkout page was not taken: {status}")
    adds, placed, failures = [], [], []
    lock = threading.Lock()
    until = time.monotonic() + seconds

    def shopper(n):
        connection = Connection(port)
        mine_add, mine_order, bad = [], [], 0
        i = 0
        while time.monotonic() < until and i < 1_000_000:
            i += 1
            start = time.perf_counter()
            s1 = connection.post("/o/order.dll", f"merchant=1234&additem=Buy&sku=S{n}-{i}&price=%248.50")
            middle = time.perf_counter()
            s2 = connection.post("/o/order.dll", f"merchant=1234&billname%2a=Shopper+{n}&checkout=Submit")
            end = time.perf_counter()
            mine_add.append(middle - start)
            mine_order.append(end - middle)
            bad += (s1 != 200) + (s2 != 200)
        with lock:
            adds.extend(mine_add)
            placed.extend(mine_order)
            failures.append(bad)

    threads = [threading.Thread(target=shopper, args=(n,)) for n in range(connections)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for name, values in (("cart add", adds), ("order post", placed)):
        print(f"{name:10s} at {connections} connections: {len(values)} requests, "
              f"median {statistics.median(values) * 1000:.2f} ms, p99 {percentile(values, 0.99) * 1000:.2f} ms, "
              f"max {max(values) * 1000:.2f} ms")
    print(f"answers other than 200: {sum(failures)}")


def slow(port, slow_clients=1000, seconds=30.0, byte_every=5.0):
    """`slow_clients` connections each send a request head one byte every
    `byte_every` seconds, reconnecting when the server closes them."""
    partial = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
    refused = 0

    def open_slow():
        nonlocal refused
        try:
            s = socket.create_connection((HOST, port), timeout=2)
            s.sendall(partial)
            s.setblocking(False)
            return s
        except OSError:
            refused += 1
            return None

    sockets = [open_slow() for _ in range(slow_clients)]
    reopened = 0
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        tick = time.monotonic()
        for i, s in enumerate(sockets):
            try:
                if s is None:
                    raise OSError
                s.send(b"a")
            except OSError:
                if s is not None:
                    s.close()
                sockets[i] = open_slow()
                reopened += 1
        time.sleep(max(0.0, min(byte_every - (time.monotonic() - tick), until - time.monotonic())))
    for s in sockets:
        if s is not None:
            s.close()
    print(f"{slow_clients} slow clients, a header byte every {byte_every:g} s for {seconds:g} s: "
          f"closed by the server and reopened {reopened} times, connections refused {refused}")


def probe(port, seconds=20.0):
    """A normal client asks for the front page five times a second, each
    time on a new connection."""
    latencies, statuses = [], {}
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        start = time.perf_counter()
        try:
            connection = Connection(port)
            status = connection.get("/")
            connection.sock.close()
        except OSError:
            status = "no answer"
        latencies.append(time.perf_counter() - start)
        statuses[status] = statuses.get(status, 0) + 1
        time.sleep(0.2)
    print(f"normal client meanwhile: {len(latencies)} requests, median {statistics.median(latencies) * 1000:.2f} ms, "
          f"p99 {percentile(latencies, 0.99) * 1000:.2f} ms, max {max(latencies) * 1000:.2f} ms, answers {statuses}")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("orders", "slow", "probe"):
        sys.exit(__doc__)
    mode, port = sys.argv[1], int(sys.argv[2])
    numbers = [float(a) for a in sys.argv[3:]]
    if mode == "orders":
        orders(port, int(numbers[0]) if numbers else 16, numbers[1] if len(numbers) > 1 else 10.0)
    elif mode == "probe":
        probe(port, numbers[0] if numbers else 20.0)
    else:
        slow(port, int(numbers[0]) if numbers else 1000, numbers[1] if len(numbers) > 1 else 30.0,
             numbers[2] if len(numbers) > 2 else 5.0)
