/* Support for fuzz targets over generated types and hand-written codecs.
 *
 * dezud_fuzz_init() brings the runtime up once (logger, module start-up), as
 * an executable's main would, with logging off; dezud_fuzz_guard(f) runs one
 * decoding attempt and treats a runtime error (TTCN_Error: "invalid message",
 * an unbound field on re-encoding) as an ordinary outcome. A crash or a
 * sanitizer report is what the fuzzer looks for, not a refused input. */
#ifndef DEZUD_FUZZ_HH
#define DEZUD_FUZZ_HH

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <TTCN3.hh>

inline void dezud_fuzz_init()
{
	static const bool started = [] {
		TTCN_Logger::initialize_logger();
		TTCN_Logger::set_executable_name("fuzz");
		// The file name refers to the running component: the target runs as the MTC.
		self = MTC_COMPREF;
		// Every refused input makes a decoder log a warning: written to a file and
		// to the console they cost more than the decoding and fill a disk in a long
		// campaign.  The logger's setters act on the loaded logger plugins, and
		// none is loaded yet (a file name set so was lost, and the default name
		// used in the working folder); the settings therefore go the way of a
		// configuration file's: parsed, then applied once the plugins are loaded.
		// Until a file is open the logger keeps every event in memory, hence a
		// file, /dev/null.
		static const char config[] = "[LOGGING]\n"
					     "LogFile := \"/dev/null\"\n"
					     "FileMask := LOG_NOTHING\n"
					     "ConsoleMask := LOG_NOTHING\n";
		if (!process_config_string(config, static_cast<int>(std::strlen(config)))) {
			std::fputs("fuzz: the runtime refused the logging settings\n", stderr);
			std::abort();
		}
		TTCN_Logger::load_plugins(MTC_COMPREF, "MTC");
		TTCN_Logger::set_plugin_parameters(MTC_COMPREF, "MTC");
		TTCN_Logger::open_file();
		Module_List::pre_init_modules();
		Module_List::post_init_modules();
		return true;
	}();
	(void)started;
}

template <typename F> void dezud_fuzz_guard(F &&f)
{
	TTCN_TryBlock try_block;
	try {
		f();
	} catch (const TTCN_Error &) {
	}
}

#endif
