int main() { return 0; }  // replaced by the real entry point once the main loop is wired
