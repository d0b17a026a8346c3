// One of two programs writing the same record of a list file at once, for
// the test of the field writes: "gespielt" writes Gespielt as Tonello logs a
// title, "intro" writes Intro as Tonello_Preview marks one, each the values
// 1..count. After every write it reads the record back: its own field must
// hold what it wrote and the other field must never go back. Waits for the
// file `go` to exist before the first write, so that both run at once.
// Prints "OK <other field's last value>" or the loss it saw; exit code 0/1.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tonello/library/list_file.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "record_writer <list> <record> gespielt|intro <count> <go-file>\n");
        return 2;
    }
    const std::string list = argv[1];
    const auto k = static_cast<std::uint64_t>(std::strtoull(argv[2], nullptr, 10));
    const bool gespielt = std::string(argv[3]) == "gespielt";
    const int count = std::atoi(argv[4]);
    struct stat st {};
    for (int i = 0; i < 10000 && ::stat(argv[5], &st) != 0; ++i) ::usleep(1000);

    const std::optional<qb::TitleRecord> first = qb::readTitleRecord(list, k);
    if (!first) return 1;
    const std::string pfad = first->Pfad;
    double otherSeen = 0;
    for (int i = 1; i <= count; ++i) {
        const qb::FieldWrite w =
            gespielt ? qb::writeTitleRecordField(list, k, qb::RecordField::Gespielt, static_cast<double>(i), pfad)
                     : qb::writeTitleRecordField(list, k, qb::RecordField::Intro, std::int32_t{i}, pfad);
        if (w != qb::FieldWrite::Written) {
            std::printf("WRITE FAILED %d\n", i);
            return 1;
        }
        const std::optional<qb::TitleRecord> r = qb::readTitleRecord(list, k);
        if (!r) return 1;
        const double own = gespielt ? r->Gespielt : r->Intro;
        const double other = gespielt ? r->Intro : r->Gespielt;
        if (own != i || other < otherSeen || r->Pfad != pfad) {
            std::printf("LOST at %d: own %g, other %g after %g\n", i, own, other, otherSeen);
            return 1;
        }
        otherSeen = other;
    }
    std::printf("OK %g\n", otherSeen);
    return 0;
}
