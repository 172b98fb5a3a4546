exec "$VORN" serve -p 8080 -D
