exec "$VORN" version --baseUrl=http://example.org --uglyUrls
