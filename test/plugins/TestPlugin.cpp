// A plug-in library for the plug-in table tests; which routine it holds depends on the variant.
#if defined(ORVA_TEST_PLUGIN_installed)
extern "C" int TestPluginRoutine() { return 1; }
#elif defined(ORVA_TEST_PLUGIN_local)
extern "C" int TestPluginRoutine() { return 2; }
#else
extern "C" int SomethingElse() { return 0; }
#endif
