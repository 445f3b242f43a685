#pragma once
// The layout the two search dialogs share: three black column heads (dragging any of
// them moves the dialog), a grey cell under the first, a name box and a group box under
// the other two, the search button, the result grid and "&Yes" / cancel. Not a module
// window: a plain borderless dialog, centred on the screen, without key handling of its
// own. The dialog that derives names its controls and runs the search.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace modbase {

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    // `heads`: the three column heads; `nameEdit`/`groupEdit`: object names of the two boxes.
    SearchDialog(const QString& caption, const QStringList& heads, const char* nameEdit,
                 const char* groupEdit);

    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel5 = nullptr;
    QLabel* Panel4 = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* groupBox = nullptr;
    QToolButton* sbCari = nullptr;
    QTableView* SMDBGridMultiSelect = nullptr;
    QPushButton* btnBatal = nullptr;
    QPushButton* btnOke = nullptr;

    // The grid's columns: the three result fields with these widths.
    static constexpr int kColumnWidths[3] = {80, 290, 290};

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace modbase
