#!/usr/bin/env python3
"""Download of 50 MB and 200 MB from a loopback server: the updater's client
(quplin-fetch) against curl, both as whole processes, in interleaved rounds.
Prints per size the median wall time with its range, the throughput ratio
(curl's time / ours; goal >= 0.9) and the peak memory of each process (goal:
ours flat in the file size).

usage: python3 bench/updater/run.py [rounds] [build folder]
The server is a child process that answers with sendfile(), so it is not
what limits either client. Needs curl and GNU time (/usr/bin/time).
"""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SIZES_MB = (0, 50, 200)  # 0: 1 KB, the cost of starting each program


def serve(folder, listener):
    def answer(conn):
        with conn:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                head += chunk
            path = os.path.join(folder, head.split(b" ")[1].decode().lstrip("/"))
            size = os.path.getsize(path)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % size)
            with open(path, "rb") as f:
                conn.sendfile(f)

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=answer, args=(conn,), daemon=True).start()


def run(cmd):
    # Under GNU time: the peak it reads is the program's own, while a child
    # forked from this script would count the script's memory too.
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M %U %S"] + cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s failed: %s" % (cmd[0], proc.stderr.decode()))
    peak_kb, user, system = proc.stderr.decode().split()[-3:]
    return elapsed, int(peak_kb) / 1024.0, (float(user) + float(system)) * 1000


def summary(values, unit):
    return "%8.1f %s (%.1f-%.1f)" % (statistics.median(values), unit, min(values), max(values))


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "build")
    fetch = os.path.join(build, "bench", "updater", "quplin-fetch")
    if not os.access(fetch, os.X_OK):
        sys.exit("build quplin-fetch first: cmake -DKORVEN_BUILD_BENCH=ON, target quplin-fetch")
    with tempfile.TemporaryDirectory() as folder:
        block = bytes((i * 131) & 255 for i in range(1 << 20))
        for mb in SIZES_MB:
            with open(os.path.join(folder, "KORVEN%d" % mb), "wb") as f:
                for _ in range(mb):
                    f.write(block)
                if mb == 0:
                    f.write(block[:1024])
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        port = listener.getsockname()[1]
        server = os.fork()
        if server == 0:
            serve(folder, listener)
        listener.close()
        out = os.path.join(folder, "out")
        try:
            print("rounds: %d, interleaved; median (min-max)" % rounds)
            for mb in SIZES_MB:
                url = "http://127.0.0.1:%d/KORVEN%d" % (port, mb)
                sides = {"curl": ["curl", "-s", "-o", out, url], "quplin-fetch": [fetch, url, out]}
                times = {name: [] for name in sides}
                peaks = {name: [] for name in sides}
                cpu = {name: [] for name in sides}
                for r in range(rounds):
                    order = list(sides) if r % 2 == 0 else list(reversed(list(sides)))
                    for name in order:
                        elapsed, peak, used = run(sides[name])
                        if os.path.getsize(out) != (mb << 20 or 1024):
                            sys.exit("%s: transfer incomplete" % name)
                        os.remove(out)
                        times[name].append(elapsed * 1000)
                        peaks[name].append(peak)
                        cpu[name].append(used)
                print("%d MB" % mb if mb else "1 KB")
                for name in sides:
                    print("  %-13s time %s   cpu %s   peak memory %s"
                          % (name, summary(times[name], "ms"), summary(cpu[name], "ms"), summary(peaks[name], "MB")))
                ratio = statistics.median(times["curl"]) / statistics.median(times["quplin-fetch"])
                pairs = [c / q for c, q in zip(times["curl"], times["quplin-fetch"])]
                print("  throughput quplin-fetch / curl: %.2f (per round %.2f-%.2f)" % (ratio, min(pairs), max(pairs)))
        finally:
            os.kill(server, 9)
            os.waitpid(server, 0)


if __name__ == "__main__":
    main()
