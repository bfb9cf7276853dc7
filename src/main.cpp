#include <QGuiApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::printf("Vortisan %s\n", VORTISAN_VERSION);
    return 0;
}
