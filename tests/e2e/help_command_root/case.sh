exec "$VORN" help
