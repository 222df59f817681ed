// Files are opened through the console's file module only.
int openSaveFile() { return ::open("VORNAKES.SAV", 0); }
