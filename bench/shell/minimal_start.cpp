// The floor of the shell's start: a Qt program that makes the sign-in form's two requests
// through the same web client and shows a form with the two lists, nothing else.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QVBoxLayout>

#include "core/answer.h"
#include "core/web_client.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog form;
    form.setObjectName("minimal_login");
    auto* column = new QVBoxLayout(&form);
    auto* offices = new QComboBox(&form);
    auto* years = new QComboBox(&form);
    column->addWidget(offices);
    column->addWidget(years);
    const core::Answer officeList = core::fetchJson("/login/lis_kantor.php", {}, false);
    for (int i = 0; i < officeList.count(); ++i)
        offices->addItem(officeList.child(i).field("NMKANT").text());
    const core::Answer yearList = core::fetchJson("/login/lis_tahun.php", {}, false);
    for (int i = 0; i < yearList.count(); ++i)
        years->addItem(yearList.child(i).field("TAHUN").text());
    form.resize(650, 408);
    return form.exec();
}
