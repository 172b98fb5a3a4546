# An IPv6 base URL without a port cannot take the server's port: the run
# ends before anything is built or served.
printf 'baseurl = "http://example.org/"\ntitle = "t"\n' > config.toml
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
exec "$VORN" serve --watch=false -p "$port" --baseURL 'http://[::1]/'
