// Klikolov!: starts the application, creates its three windows and runs the event loop.
#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TForm1 form1;  // first created, so the main window; its creation sets up the board
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    TForm3 form3;
    Form3 = &form3;
    form1.show();
    return application.exec();
}
