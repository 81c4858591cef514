#!/bin/bash
# The maintenance tool's update of the sample SDK from an HTTP server on
# loopback that breaks the first request of every archive (the meta archive
# and the content archive) half-way: by a reset, or by closing a body shorter
# than its Content-Length. The download must ask for the rest at once (a
# Range request) and the update must complete with the new files; the wall
# time of each update is printed beside that of a server that breaks nothing.
#
#   brokendownloadtrials.sh <sample dir>      TRIALS=<n> per mode (default 3)
#
# Exits 1 when an update failed or an archive was not asked for again with a
# Range.
set -u

sample=$(cd "${1:?sample directory}" && pwd)
trials=${TRIALS:-3}
installer="$sample/sample-installer"
work=$(mktemp -d "${TMPDIR:-/tmp}/brokendownloadtrials-XXXXXX")
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export TMPDIR="$work"
failed=0

# serve <mode> <log> <port file>: serves the sample folder in the background
# (its process is $server) and writes its port to the port file.
serve() {
    python3 - "$sample" "$1" "$2" <<'EOF' >"$3" &
import http.server, os, re, socket, struct, sys
root, mode, log = sys.argv[1], sys.argv[2], sys.argv[3]
seen = set()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_GET(self):
        path = os.path.join(root, self.path.split("?")[0].lstrip("/"))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        body = open(path, "rb").read()
        asked = self.headers.get("Range", "")
        with open(log, "a") as out:
            out.write("%s %s\n" % (self.path.split("?")[0], asked or "-"))
        start = int(re.match(r"bytes=(\d+)-", asked).group(1)) if asked else 0
        self.send_response(206 if start else 200)
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
        self.send_header("Content-Length", str(len(body) - start))
        self.end_headers()
        first = self.path.endswith(".7z") and self.path not in seen
        seen.add(self.path)
        if mode == "none" or not first:
            self.wfile.write(body[start:])
            return
        self.wfile.write(body[:len(body) // 2])
        self.wfile.flush()
        if mode == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close_connection = True
        self.connection.close()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
EOF
    server=$!
}

for mode in none reset short; do
    for ((n = 0; n < trials; n++)); do
        dir="$work/$mode$n"
        mkdir -p "$dir"
        "$installer" install --root "$dir/SDK" --cache-path "$dir/cache" --accept-licenses \
            --confirm-command </dev/null >"$dir/install.log" 2>&1 || { echo "$mode $n: setup failed"; failed=1; continue; }
        serve "$mode" "$dir/requests" "$dir/port"
        port=""
        for ((i = 0; i < 100; i++)); do
            { read -r port <"$dir/port"; } 2>/dev/null
            [ -z "$port" ] || break
            sleep 0.05
        done
        start=$(date +%s%N)
        "$dir/SDK/maintenancetool" update --set-temp-repository "http://127.0.0.1:$port/repository-v2" \
            --cache-path "$dir/cache" --accept-licenses --confirm-command </dev/null >"$dir/update.log" 2>&1
        status=$?
        ms=$((($(date +%s%N) - start) / 1000000))
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=""
        verdict=whole
        if [ $status -ne 0 ] || [ ! -f "$dir/SDK/lib/libsample.so.1.1.0" ]; then
            verdict="broken (exit $status)"
        elif [ "$mode" != none ] && ! grep -q '\.7z bytes=' "$dir/requests"; then
            verdict="broken (no Range request)"
        fi
        ranges=$(grep -c 'bytes=' "$dir/requests")
        echo "$mode $n: update ${ms} ms, $ranges Range requests: $verdict"
        [ "$verdict" = whole ] || { failed=1; tail -n 15 "$dir/update.log"; }
    done
done
exit $failed
