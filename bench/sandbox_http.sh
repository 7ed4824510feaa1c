#!/usr/bin/env bash
# The sandbox's HTTP server under load, on this machine's loopback only:
#   1. the front page on kept-alive connections (wrk), beside nginx serving a
#      static file of the same size (Debian's nginx-light);
#   2. a cart add (wrk, each request a new shopper) at 16 connections, and a
#      cart add followed by an order post at 16 connections (bench/
#      sandbox_clients.py: each order needs its own cart), with percentiles;
#   3. 1,000 slow clients sending a header byte every 5 s while a normal
#      client asks for the front page.
# Needs wrk and nginx (scripts/install-deps.sh does not install them: they
# are for this script only):  apt-get install wrk nginx-light
#
#   bench/sandbox_http.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
for tool in wrk nginx python3; do
  command -v "$tool" >/dev/null || { echo "sandbox_http.sh: $tool is not installed" >&2; exit 2; }
done
cmake --build "$build" --target quillcart-sandbox >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/quillcart-http-bench.XXXXXX")
sandbox_pid=
nginx_pid=
cleanup() {
  [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null && wait "$sandbox_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The slow clients hold a thousand sockets on this side.
ulimit -n 8192

start_sandbox() {
  "$build/bin/quillcart-sandbox" --port 0 --merchant 1234 --password pw --state "$work/state.db" \
    >"$work/sandbox.out" 2>/dev/null &
  sandbox_pid=$!
  for _ in $(seq 50); do
    port=$(head -n1 "$work/sandbox.out" 2>/dev/null || true)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "sandbox_http.sh: the sandbox did not start" >&2
  exit 1
}
stop_sandbox() {
  kill "$sandbox_pid" && wait "$sandbox_pid" || true
  sandbox_pid=
  rm -f "$work/state.db"*
}

# wrk's requests per second and its 99th percentile of latency.
wrk_figures() {
  awk '/Requests\/sec/ { rps = $2 } $1 == "99%" { p99 = $2 } END { print rps, p99 }'
}

start_sandbox
front_bytes=$(curl -s "http://127.0.0.1:$port/" | wc -c)
mkdir -p "$work/www"
# nginx's workers run as nobody.
chmod a+rx "$work" "$work/www"
head -c "$front_bytes" /dev/zero | tr '\0' 'x' >"$work/www/index.html"
chmod a+r "$work/www/index.html"
nginx_port=$((port + 1))
cat >"$work/nginx.conf" <<EOF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx.err;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
EOF
nginx -c "$work/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
sleep 0.5

echo "front page ($front_bytes bytes), kept-alive connections, wrk -t2 -c16 -d${seconds}s:"
read -r sandbox_rps sandbox_p99 < <(wrk -t2 -c16 -d"${seconds}s" --latency "http://127.0.0.1:$port/" | wrk_figures)
read -r nginx_rps nginx_p99 < <(wrk -t2 -c16 -d"${seconds}s" --latency "http://127.0.0.1:$nginx_port/index.html" | wrk_figures)
echo "  sandbox $sandbox_rps requests/s (p99 $sandbox_p99), nginx $nginx_rps requests/s (p99 $nginx_p99)," \
  "ratio $(python3 -c "print(f'{$sandbox_rps / $nginx_rps:.2f}')")"

cat >"$work/add.lua" <<'EOF'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "merchant=1234&additem=Buy&sku=MF-100&price=%248.50"
EOF
echo "cart add, a new shopper each request, wrk -t2 -c16 -d${seconds}s:"
read -r add_rps add_p99 < <(wrk -t2 -c16 -d"${seconds}s" --latency -s "$work/add.lua" "http://127.0.0.1:$port/o/order.dll" | wrk_figures)
echo "  $add_rps requests/s, p99 $add_p99"
stop_sandbox

start_sandbox
python3 bench/sandbox_clients.py orders "$port" 16 "$seconds" | sed 's/^/  /'
stop_sandbox

start_sandbox
python3 bench/sandbox_clients.py slow "$port" 1000 30 5 >"$work/slow.out" &
slow_pid=$!
# Once all of them are connected and trickling, the normal client.
sleep 8
python3 bench/sandbox_clients.py probe "$port" 20 | sed 's/^/  /'
wait "$slow_pid"
sed 's/^/  /' "$work/slow.out"
