// quillbrook-analyse FILE...: the analysis Tonello keeps per title, for the
// shell. One line per file, tab-separated: path, LUFS, dBTP, BPM (a point as
// decimal mark, "-inf" for silence, BPM 0.0 when no beat was found). A file
// that cannot be decoded gives "path<TAB>nicht lesbar" and exit status 1.

#include "tonello/analysis/title_analysis.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string number(double v, int decimals) {
    if (!std::isfinite(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: quillbrook-analyse DATEI...\n"
                             "Gibt je Datei eine Zeile aus: Pfad, Lautheit (LUFS), True Peak (dBTP), Tempo (BPM).\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        qb::analysis::Analysis a;
        std::string line = argv[i];
        if (qb::analysis::analyseFile(argv[i], a)) {
            line += '\t';
            line += number(a.lufs, 2);
            line += '\t';
            line += number(a.truePeakDb, 2);
            line += '\t';
            line += number(a.bpm, 1);
        } else {
            line += "\tnicht lesbar";
            status = 1;
        }
        line += '\n';
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    return status;
}
