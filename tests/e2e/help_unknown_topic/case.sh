exec "$VORN" help nosuch
