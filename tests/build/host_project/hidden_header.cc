// Includes HIDDEN_HEADER, a header of the plug-in that is not installed: a
// host that compiles against subcontainer::headers alone must fail to
// compile it (hidden_headers.cmake).
#include HIDDEN_HEADER

int main() { return 0; }
