// fontconfig leaks a few hundred bytes while parsing its configuration, once per process;
// keep the leak checker on everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
