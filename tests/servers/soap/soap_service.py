#!/usr/bin/env python3
"""Stand-in for the print server's SOAP resource service (namespace "orvanel:vktl").

Answers each operation from fixture files: the first element inside the request's
Body names the operation, and the reply is fixtures/<operation>.xml (a whole
envelope) unless the control file maps the operation to another fixture.

Usage: soap_service.py --port N [--fixtures DIR] [--control FILE] [--log FILE]

The control file (JSON, re-read on every request) steers the replies:
  "mode":    "normal" | "fault" | "garbage" | "empty" | "silent" | "close" | "auth"
  "layout":  "asis" | "compact" | "pretty"   (white space between the reply's tags)
  "delay":   seconds to wait before answering (a slow server)
  "status":  HTTP status of a normal reply (default 200)
  "faultPrefix": prefix of the Fault element in "fault" mode (default "soap")
  "fixtures": {"operation": "file.xml", ...}
               a job-resource list of one type may have its own:
               {"GetJobResourceList:14": "file.xml"} (before "GetJobResourceList")
Each request is appended to the log file as one JSON line: method, path, the
header lines in order, and the body.

Listens on 127.0.0.1 only. Python 3 standard library only.
"""

import argparse
import json
import os
import re
import socketserver
import sys
import threading
import time
import xml.dom.minidom
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, HTTPServer

SILENT_LIMIT_SECONDS = 60  # a silent reply never holds a handler longer than this

FAULT_TEMPLATE = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<{p}:Envelope xmlns:{p}="http://schemas.xmlsoap.org/soap/envelope/"><{p}:Body>'
    '<{p}:Fault><faultcode>{p}:Server</faultcode><faultstring>{text}</faultstring>'
    '<faultactor>http://127.0.0.1/</faultactor><detail>stand-in fault</detail></{p}:Fault>'
    '</{p}:Body></{p}:Envelope>'
)


class Service:
    def __init__(self, fixtures, control, log):
        self.fixtures = fixtures
        self.control_path = control
        self.log_path = log
        self.lock = threading.Lock()

    def control(self):
        if not self.control_path or not os.path.exists(self.control_path):
            return {}
        with open(self.control_path, encoding="utf-8") as f:
            text = f.read().strip()
        return json.loads(text) if text else {}

    def record(self, entry):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def reply_for(self, operation, control, body):
        fixtures = control.get("fixtures", {})
        name = fixtures.get(operation, operation + ".xml")
        typed = resource_type_of(body) if operation == "GetJobResourceList" else None
        if typed is not None:
            name = fixtures.get("%s:%s" % (operation, typed), name)
        path = os.path.join(self.fixtures, os.path.basename(name))
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def operation_of(body):
    """Local name of the first element inside the envelope's Body, or None."""
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        return None
    for child in root:
        if child.tag.rsplit("}", 1)[-1] == "Body":
            for op in child:
                return op.tag.rsplit("}", 1)[-1]
    return None


def resource_type_of(body):
    """The text of the job-resource request's "type" element, or None."""
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        return None
    for element in root.iter():
        if element.tag.rsplit("}", 1)[-1] == "type" and element.text:
            return element.text.strip()
    return None


def relayout(data, layout):
    if layout == "compact":
        return re.sub(rb">\s+<", b"><", data)
    if layout == "pretty":
        compact = re.sub(rb">\s+<", b"><", data)
        return xml.dom.minidom.parseString(compact).toprettyxml(indent="  ", encoding="UTF-8")
    return data


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "PrintServiceStandIn/1.0"

    def log_message(self, fmt, *args):  # keep the test output quiet
        pass

    def do_POST(self):
        service = self.server.service
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        service.record({
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
        })
        control = service.control()
        delay = float(control.get("delay", 0))
        if delay > 0:
            time.sleep(min(delay, SILENT_LIMIT_SECONDS))
        mode = control.get("mode", "normal")
        operation = operation_of(body)

        if mode == "silent":
            time.sleep(SILENT_LIMIT_SECONDS)
            return
        if mode == "close":
            self.close_connection = True
            return
        if mode == "auth":
            self.send_answer(401, b"<html>authorization required</html>", "text/html",
                             extra=[("WWW-Authenticate", 'Basic realm="PrintService"')])
            return
        if mode == "garbage":
            self.send_answer(200, b"<this is <not> xml", "text/xml")
            return
        if mode == "empty":
            self.send_answer(200, b"", "text/xml")
            return
        if mode == "fault" or operation is None:
            prefix = control.get("faultPrefix", "soap")
            text = "no such operation" if operation is None else "stand-in fault"
            self.send_answer(500, FAULT_TEMPLATE.format(p=prefix, text=text).encode(), "text/xml")
            return

        data = service.reply_for(operation, control, body)
        if data is None:
            prefix = control.get("faultPrefix", "soap")
            self.send_answer(500, FAULT_TEMPLATE.format(p=prefix, text="unknown operation " + operation).encode(),
                             "text/xml")
            return
        data = relayout(data, control.get("layout", "asis"))
        self.send_answer(int(control.get("status", 200)), data, "text/xml; charset=utf-8",
                         extra=[("Set-Cookie", "session=%d; Path=/" % int(time.time() * 1000))])

    def send_answer(self, status, data, content_type, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if data:
            self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--fixtures", default=os.path.join(here, "fixtures"))
    parser.add_argument("--control")
    parser.add_argument("--log")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.service = Service(args.fixtures, args.control, args.log)
    print("READY %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
