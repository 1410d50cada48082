#!/usr/bin/env python3
"""Serves the web page's folder (build-web/page) on 127.0.0.1 for scripts/web.sh and
scripts/test-web.sh: its regular files only. A folder's address gives its index.html when it
has one and 404 otherwise (no listings); a name that leads out of the folder (through "..",
a link or otherwise) or to anything but a regular file is 404 too.

    serve-page.py FOLDER PORT
"""
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if os.path.commonpath([root, real]) != root or not os.path.isfile(real):
            self.send_error(404, "File not found")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, "File not found")
        return None


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve-page.py FOLDER PORT")
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(PageHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
