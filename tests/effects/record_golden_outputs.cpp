// Writes the golden output records of every effect case (run it only on a build whose outputs are the
// reference, then commit the file).
#include "GoldenOutputs.h"

#include <fstream>
#include <iostream>

int main()
{
    std::ofstream file(golden::recordPath());
    for (const golden::Case& c : golden::cases()) {
        std::vector<float> out;
        int n = 0;
        if (!golden::run(c, out, n)) {
            std::cerr << "cannot read " << c.fixture << "\n";
            return 1;
        }
        file << golden::line(c, n, golden::blockHashes(out, n)) << "\n";
    }
    std::cout << "wrote " << golden::recordPath() << "\n";
    return file ? 0 : 1;
}
