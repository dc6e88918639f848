// Built with the rules of the entries, the search and printing (see
// tests/CMakeLists.txt): their folders are the ones without widgets, so the
// widgets' headers must be out of reach.
#if __has_include(<QWidget>)
#error "A rules folder reaches the widgets"
#else
#error "The rules build without widgets"
#endif
