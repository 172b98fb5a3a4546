exec "$VORN" help server
