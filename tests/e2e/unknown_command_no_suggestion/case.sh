exec "$VORN" zzz
