#!/usr/bin/env python3
"""A TCP relay in front of the table server whose connections an end-to-end script can cut.

Usage: cut_proxy.py LISTEN_PORT TARGET_PORT CONTROL_FILE
Relays every connection on 127.0.0.1:LISTEN_PORT to 127.0.0.1:TARGET_PORT, bytes unchanged (TLS passes through).
When CONTROL_FILE appears, every open connection is closed at once (both sides) and the file is removed; new
connections are relayed as before. Prints "listening", "accepted N" and "cut N" lines.
"""
import os
import selectors
import socket
import sys


def main():
    listen_port, target_port, control = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", listen_port))
    server.listen(16)
    server.setblocking(False)
    sel = selectors.DefaultSelector()
    sel.register(server, selectors.EVENT_READ)
    peers = {}  # socket -> its partner
    accepted = 0
    print("listening", flush=True)

    def close_pair(s):
        other = peers.pop(s, None)
        for x in (s, other):
            if x is None:
                continue
            peers.pop(x, None)
            try:
                sel.unregister(x)
            except (KeyError, ValueError):
                pass
            x.close()

    while True:
        for key, _ in sel.select(timeout=0.05):
            s = key.fileobj
            if s is server:
                client, _ = server.accept()
                try:
                    upstream = socket.create_connection(("127.0.0.1", target_port), timeout=5)
                except OSError:
                    client.close()
                    continue
                for x in (client, upstream):
                    x.settimeout(None)  # reads only when ready; writes may wait for the peer
                    sel.register(x, selectors.EVENT_READ)
                peers[client], peers[upstream] = upstream, client
                accepted += 1
                print("accepted", accepted, flush=True)
                continue
            if s not in peers:
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                close_pair(s)
                continue
            try:
                peers[s].sendall(data)
            except OSError:
                close_pair(s)
        if os.path.exists(control):
            os.remove(control)
            open_pairs = len(peers) // 2
            for s in list(peers):
                if s in peers:
                    close_pair(s)
            print("cut", open_pairs, flush=True)


if __name__ == "__main__":
    main()
