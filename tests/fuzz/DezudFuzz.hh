/* Support for fuzz targets over generated types and hand-written codecs.
 *
 * dezud_fuzz_init() brings the runtime up once (logger, module start-up), as
 * an executable's main would; dezud_fuzz_guard(f) runs one decoding attempt
 * and treats a runtime error (TTCN_Error: "invalid message", an unbound field
 * on re-encoding) as an ordinary outcome. A crash or a sanitizer report is
 * what the fuzzer looks for, not a refused input. */
#ifndef DEZUD_FUZZ_HH
#define DEZUD_FUZZ_HH

#include <TTCN3.hh>

inline void dezud_fuzz_init()
{
	static const bool started = [] {
		TTCN_Logger::initialize_logger();
		TTCN_Logger::set_executable_name("fuzz");
		// Until a log file is open the logger keeps every event in memory;
		// millions of refused inputs would fill it.
		// The file name refers to the running component: the test runs as the MTC.
		self = MTC_COMPREF;
		TTCN_Logger::set_file_name("/dev/null", FALSE);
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
