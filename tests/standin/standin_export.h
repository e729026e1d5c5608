// How a stand-in module exports a C entry point by its plain name, visible
// although the build hides every other symbol. On Windows a module
// definition (NAME.def) lists the exports instead.
#ifndef ZAV_TESTS_STANDIN_EXPORT_H
#define ZAV_TESTS_STANDIN_EXPORT_H

#if defined(__GNUC__) && !defined(_WIN32)
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STANDIN_EXPORT extern "C"
#endif

#endif  // ZAV_TESTS_STANDIN_EXPORT_H
