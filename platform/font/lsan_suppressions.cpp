// Leaks inside system libraries that the leak checker should not report, kept exact so it stays
// on for everything else. Linked into every program and test that may hit them.
// - fontconfig leaks a few hundred bytes while parsing its configuration, once per process.
// - libsndfile leaks libvorbis's codec setup (5.8 KB) on every Ogg file whose headers it
//   rejects: a plain sf_open of such a file leaks the same, and our side closes what it opened.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:vorbis_info_init\n";
}
