// Crafted packages and game records: each is refused with nothing written,
// or installed right.
