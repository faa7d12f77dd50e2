// Linked into every test and benchmark program: the leak checker's list of libraries whose allocations
// live until the process ends by design. The script runtime keeps some of its start-up allocations, the
// session bus library that SDL starts on an X server keeps one buffer, and GTK and the libraries below it
// (the configuration dialog) keep caches for the life of the process. Our own code is never listed.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0\nleak:libmono-2.0\nleak:libdbus-1\n"
           "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libatk\n"
           "leak:libgdk_pixbuf\nleak:libepoxy\nleak:libX11\n";
}
