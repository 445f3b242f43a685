#include "accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QMouseEvent>

#include "lookup_combo.h"

namespace ui {
namespace {

const char* const kValueName = "wivsarValueName";

// A panel with a value: its name is the one given, its value the text it shows.
class ValuePanelAccessible : public QAccessibleWidget {
  public:
    explicit ValuePanelAccessible(QLabel* panel)
        : QAccessibleWidget(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* panel = static_cast<const QLabel*>(widget());
        switch (t) {
        case QAccessible::Name:
            return panel->property(kValueName).toString();
        case QAccessible::Value:
        case QAccessible::Description:
            // Readers that speak only the name and description hear the value too.
            return panel->text().trimmed();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A panel used as a button.
class PanelButtonAccessible : public QAccessibleWidget {
  public:
    explicit PanelButtonAccessible(ClickPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text().trimmed() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<ClickPanel*>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A lookup combo: on this platform Qt names a combo by the value it shows, so a chosen
// value hides what the box is for.
class LookupComboAccessible : public QAccessibleWidget {
  public:
    explicit LookupComboAccessible(LookupCombo* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    LookupCombo* combo() const { return static_cast<LookupCombo*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->displayText().trimmed();
        return QAccessibleWidget::text(t); // the name: its own, else its label's
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        const QAbstractItemView* list = this->list();
        s.expanded = list && list->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // The drop-down's list, once it has been opened (it is built only then).
    int childCount() const override { return list() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && list() ? QAccessible::queryAccessibleInterface(list()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && list() && child->object() == list() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if ((action == showMenuAction() || action == pressAction()) && combo()->isEnabled())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

  private:
    QAbstractItemView* list() const { return combo()->findChild<QAbstractItemView*>(); }
};

QAccessibleInterface* describe(const QString&, QObject* object) {
    if (auto* combo = qobject_cast<LookupCombo*>(object)) return new LookupComboAccessible(combo);
    if (auto* panel = qobject_cast<ClickPanel*>(object); panel && panel->actsAsButton())
        return new PanelButtonAccessible(panel);
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property(kValueName).isValid())
        return new ValuePanelAccessible(label);
    return nullptr; // Qt's own description
}

} // namespace

void describeAnew(QObject* object) {
    installAccessibleDescriptions();
    // Setting a text (in construction too) makes Qt describe a control at once and keep
    // that description: drop it so that the next question gets the one given here.
    if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

void installAccessibleDescriptions() {
    static const bool installed = [] {
        QAccessible::installFactory(&describe);
        return true;
    }();
    Q_UNUSED(installed);
}

void showsValue(QLabel* panel, const QString& name) {
    panel->setProperty(kValueName, name);
    panel->setAccessibleName(name);
    describeAnew(panel);
}

ClickPanel::ClickPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickPanel::setActsAsButton(const QString& name) {
    button_ = true;
    if (!name.isEmpty()) setAccessibleName(name);
    describeAnew(this);
}

void ClickPanel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

} // namespace ui
