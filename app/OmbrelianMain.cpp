// Stand-in entry: the application shell replaces this with the real start-up.
#include <cstdio>

int OmbrelianMain(int, char**) {
    std::fprintf(stderr, "ombrelian: the application shell is not built yet\n");
    return 1;
}
