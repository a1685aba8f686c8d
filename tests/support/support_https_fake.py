"""A small HTTPS fake of the maker's update document and mobile-support API, for the tests.

Each request is answered from the scenario file (JSON, read anew for every request):
  {"<path>": {"status": 200, "body": "<text>", "delay_ms": 0, "content_type": "application/json"}}
A path may hold a list of such answers instead: its requests get them in order, and every request
after the last gets the last one.
An unknown path answers 404. Every request is recorded in the record folder as NNN.json: method,
path, headers, the JSON body, or for a multipart body its parts in order (checked with Python's
email package) and the uploaded zip's entries (checked with zipfile).
"""
import argparse
import email
import email.policy
import io
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = None
counter = [0]
served = {}
lock = threading.Lock()


def analyse_multipart(content_type, body):
    message = email.message_from_bytes(
        b"Content-Type: " + content_type.encode() + b"\r\nMIME-Version: 1.0\r\n\r\n" + body, policy=email.policy.HTTP)
    parts = []
    out = {"parts": parts}
    for part in message.iter_parts():
        disposition = part.get("Content-Disposition", "")
        params = dict(part.get_params(header="content-disposition") or [])
        entry = {"name": params.get("name"), "filename": params.get("filename"),
                 "content_type": part.get_content_type() if part.get("Content-Type") else None,
                 "disposition": disposition}
        payload = part.get_payload(decode=True) or b""
        if entry["filename"]:
            entry["size"] = len(payload)
            try:
                archive = zipfile.ZipFile(io.BytesIO(payload))
                entry["zip_names"] = archive.namelist()
                if "manifest.json" in archive.namelist():
                    manifest = archive.read("manifest.json").decode("utf-8")
                    entry["manifest"] = manifest
                    entry["manifest_is_indent2"] = json.dumps(json.loads(manifest), indent=2, ensure_ascii=False) == manifest
                logs = b"".join(archive.read(n) for n in archive.namelist() if n.startswith("app.log"))
                entry["logs_text"] = logs.decode("utf-8", "replace")
            except zipfile.BadZipFile:
                entry["zip_names"] = None
        else:
            entry["value"] = payload.decode("utf-8")
        parts.append(entry)
    return out


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?")[0]
        record = {"method": self.command, "path": path, "target": self.path,
                  "content_type": self.headers.get("Content-Type")}
        ctype = self.headers.get("Content-Type") or ""
        if ctype.startswith("multipart/form-data"):
            record["multipart"] = analyse_multipart(ctype, body)
        elif body:
            try:
                record["json"] = json.loads(body.decode("utf-8"))
            except ValueError:
                record["raw"] = body.decode("utf-8", "replace")
        with lock:
            counter[0] += 1
            n = counter[0]
        with open(os.path.join(args.record, "%03d.json" % n), "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        try:
            with open(args.scenario, encoding="utf-8") as f:
                scenario = json.load(f)
        except (OSError, ValueError):
            scenario = {}
        answer = scenario.get(path)
        if isinstance(answer, list):
            with lock:
                index = served.get(path, 0)
                served[path] = index + 1
            answer = answer[min(index, len(answer) - 1)] if answer else None
        if answer is None:
            status, text, delay, ctype = 404, "not found", 0, "text/plain"
        else:
            status = answer.get("status", 200)
            text = answer.get("body", "")
            delay = answer.get("delay_ms", 0)
            ctype = answer.get("content_type", "application/json")
        if delay:
            time.sleep(delay / 1000.0)
        data = text.encode("utf-8")
        try:
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    do_GET = handle_any
    do_POST = handle_any


class Server(ThreadingHTTPServer):
    def server_bind(self):
        # http.server names itself by a reverse lookup of its address through the system's
        # resolver; the fake keeps its address as its name and asks nobody.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = Server((args.host, args.port), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
