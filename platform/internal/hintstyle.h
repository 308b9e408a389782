// A widget's own copy of the application's style, with a few of its hints fixed.
#pragma once

#include <QApplication>
#include <QList>
#include <QProxyStyle>
#include <QWidget>
#include <initializer_list>

class FixedHintsStyle : public QProxyStyle
{
public:
    struct Hint { StyleHint hint; int value; };

    // Gives `widget` the application's style with these hints fixed; the widget owns it.
    static void apply(QWidget *widget, std::initializer_list<Hint> hints)
    {
        auto *style = new FixedHintsStyle(hints);
        style->setParent(widget);
        widget->setStyle(style);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        for (const Hint &fixed : m_hints)
            if (fixed.hint == hint)
                return fixed.value;
        // Every other hint is the application style's own, also where the program or the
        // desktop set a style object that the copy, made by name, does not repeat.
        if (QStyle *application = QApplication::style(); application && application != this)
            return application->styleHint(hint, option, widget, returnData);
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    explicit FixedHintsStyle(std::initializer_list<Hint> hints)
        : QProxyStyle(QApplication::style()->name()), m_hints(hints) {}

    QList<Hint> m_hints;
};
