// The creation-time slot. Installer writers overwrite its text in the
// program file, so it must stand in the executable itself: with shared
// libraries every program compiles this file in, and the foundation reads
// the program's copy.
extern "C" __attribute__((used)) const char PLACEHOLDER[32] = "TavloInstallerCreationTimeSlot";
