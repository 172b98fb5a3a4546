exec "$VORN" --nosuch server
