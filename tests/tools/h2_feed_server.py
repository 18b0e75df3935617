#!/usr/bin/python3
"""Feeds over HTTP/2 and TLS on the loopback, for tests and benchmarks.

Listens on 127.0.0.1 only, on --hosts ports (each port is a host of its own to
a client), prints the ports on one line, and serves until stdin closes:
  /feed<N>.xml  an RSS 2.0 document of --items items (two unless told), after --delay-ms
  /peak         the most feed requests this port held at once, as text
"""
import argparse
import asyncio
import ssl
import sys

import h2.config
import h2.connection
import h2.events


def feed(port_index, path, count):
    name = path.strip("/").replace(".xml", "")
    items = "".join(
        f"<item><title>h{port_index}-{name}-{i}</title><link>http://127.0.0.1/{name}/{i}</link></item>"
        for i in range(count))
    return (f'<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>{name}</title>'
            f"{items}</channel></rss>").encode()


class Port:
    def __init__(self, index):
        self.index = index
        self.in_flight = 0
        self.peak = 0


class Connection(asyncio.Protocol):
    def __init__(self, port, delay, items):
        self.port = port
        self.delay = delay
        self.items = items
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
        self.transport = None

    def connection_made(self, transport):
        self.transport = transport
        self.conn.initiate_connection()
        self.flush()

    def flush(self):
        data = self.conn.data_to_send()
        if data and not self.transport.is_closing():
            self.transport.write(data)

    def data_received(self, data):
        try:
            events = self.conn.receive_data(data)
        except Exception:
            self.transport.close()
            return
        for event in events:
            if isinstance(event, h2.events.RequestReceived):
                path = dict(event.headers).get(":path", "/")
                asyncio.get_running_loop().create_task(self.answer(event.stream_id, path))
            elif isinstance(event, h2.events.ConnectionTerminated):
                self.transport.close()
        self.flush()

    async def answer(self, stream, path):
        if path == "/peak":
            self.send(stream, 200, str(self.port.peak).encode(), "text/plain")
            return
        if not (path.startswith("/feed") and path.endswith(".xml")):
            self.send(stream, 404, b"", "text/plain")
            return
        self.port.in_flight += 1
        self.port.peak = max(self.port.peak, self.port.in_flight)
        await asyncio.sleep(self.delay)
        self.port.in_flight -= 1
        self.send(stream, 200, feed(self.port.index, path, self.items), "application/rss+xml; charset=utf-8")

    def send(self, stream, status, body, kind):
        if self.transport.is_closing():
            return
        try:
            self.conn.send_headers(stream, [(":status", str(status)), ("content-type", kind),
                                            ("content-length", str(len(body)))])
            self.conn.send_data(stream, body, end_stream=True)
        except Exception:
            return  # the client reset the stream
        self.flush()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hosts", type=int, default=1)
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--items", type=int, default=2)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    context.set_alpn_protocols(["h2"])
    loop = asyncio.get_running_loop()
    ports = []
    for index in range(args.hosts):
        port = Port(index)
        server = await loop.create_server(lambda port=port: Connection(port, args.delay_ms / 1000.0, args.items),
                                          "127.0.0.1", 0, ssl=context, backlog=1024)
        ports.append(server.sockets[0].getsockname()[1])
    print(" ".join(map(str, ports)), flush=True)
    # Ends with its parent: stdin closes when the test or benchmark is gone.
    await loop.run_in_executor(None, sys.stdin.read)


if __name__ == "__main__":
    asyncio.run(main())
