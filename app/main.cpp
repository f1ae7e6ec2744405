#include "ui/application.h"

// Command-line arguments change nothing: the framework reads only the program's name.
int main(int argc, char** argv)
{
    return ui::RunApplication(argc, argv);
}
