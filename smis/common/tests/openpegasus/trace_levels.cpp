// Against the real OpenPegasus Tracer: the module's trace records reach
// standard output (and the trace) only when the operator's trace settings
// take them: the provider manager's component at the record's level. Prints
// each case and exits 1 when one fails.
#include "SMIS_TraceLog.h"

#include <Pegasus/Common/String.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Whether a LEVEL3 and a LEVEL4 record reach standard output (captured in a
// file) under the given settings.
bool reaches(const char* components, Pegasus::Uint32 level, Pegasus::Uint32 recordLevel, const char* path)
{
    Pegasus::Tracer::setTraceLevel(level);
    Pegasus::Tracer::setTraceComponents(Pegasus::String(components));
    std::fflush(stdout);
    const int saved = ::dup(1);
    FILE* capture = std::fopen(path, "w+");
    if (saved < 0 || !capture)
        return false;
    ::dup2(::fileno(capture), 1);
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, recordLevel, "record %u", recordLevel);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::rewind(capture);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, capture) && std::strstr(line, "record");
    std::fclose(capture);
    return got;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_FILE\n", argv[0]);
        return 2;
    }
    Pegasus::Tracer::setTraceFile("/dev/null");
    struct Case {
        const char* components;
        Pegasus::Uint32 level;
        Pegasus::Uint32 record;
        bool reaches;
    } cases[] = {
        // The README's logging recipe: log records only.
        {"LogMessages", Pegasus::Tracer::LEVEL1, Pegasus::Tracer::LEVEL4, false},
        {"LogMessages", Pegasus::Tracer::LEVEL4, Pegasus::Tracer::LEVEL4, false},
        {"ProviderManager", Pegasus::Tracer::LEVEL1, Pegasus::Tracer::LEVEL3, false},
        {"ProviderManager", Pegasus::Tracer::LEVEL3, Pegasus::Tracer::LEVEL3, true},
        {"ProviderManager", Pegasus::Tracer::LEVEL3, Pegasus::Tracer::LEVEL4, false},
        {"ProviderManager", Pegasus::Tracer::LEVEL4, Pegasus::Tracer::LEVEL4, true},
        {"ALL", Pegasus::Tracer::LEVEL4, Pegasus::Tracer::LEVEL4, true},
    };
    int failed = 0;
    for (const Case& c : cases) {
        const bool got = reaches(c.components, c.level, c.record, argv[1]);
        std::fprintf(stderr, "%s traceComponents=%s, Tracer level 0x%x, record of level 0x%x: %s\n",
                     got == c.reaches ? "ok" : "FAILED", c.components, c.level, c.record,
                     got ? "written" : "not written");
        failed += got != c.reaches;
    }
    return failed ? 1 : 0;
}
