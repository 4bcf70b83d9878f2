// The engine program: everything it does lives in the engine library.
int OmbrelianMain(int argc, char** argv);

int main(int argc, char** argv) { return OmbrelianMain(argc, argv); }
