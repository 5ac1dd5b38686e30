// Test program standing in for the outside dictionary: notes each start in its working folder, then waits to
// be ended by a signal.
#include <fstream>
#include <unistd.h>

int main(int argc, char**)
{
    std::ofstream("starts.txt", std::ios::app) << "started with " << argc - 1 << " arguments\n";
    for (;;) {
        ::pause();
    }
}
