#include "ui/toolkit/design_fonts.h"

#include <QFont>
#include <QGuiApplication>

namespace veltrane::ui {

const std::vector<DesignFontFamily>& designFontFamilies() {
#ifdef Q_OS_WIN
    static const std::vector<DesignFontFamily> families = {
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("Microsoft Sans Serif")}},
        // Its English name, by which Qt knows it on a Windows of any language.
        {QStringLiteral("宋体"), {QStringLiteral("SimSun")}},
    };
#else
    static const std::vector<DesignFontFamily> families = {
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")}},
        {QStringLiteral("宋体"),
         {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
          QStringLiteral("AR PL UMing CN"), QStringLiteral("SimSun")}},
    };
#endif
    return families;
}

QFont designFont(const QString& family, double points) {
    QFont font(family);
#ifdef Q_OS_WIN
    // Qt takes the first of these faces that is installed; the design face stays last.
    for (const DesignFontFamily& design : designFontFamilies()) {
        if (design.family == family && !design.substitutes.isEmpty()) {
            font.setFamilies(design.substitutes + QStringList{family});
        }
    }
#endif
    font.setPointSizeF(points);
    return font;
}

void installDesignFonts() {
    for (const DesignFontFamily& design : designFontFamilies()) {
        // Replaces what an earlier call set, so calling twice changes nothing.
        QFont::removeSubstitutions(design.family);
        QFont::insertSubstitutions(design.family, design.substitutes);
    }
    // Every window's fonts take what they leave unset from the application's font.
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferFullHinting);
    QGuiApplication::setFont(font);
}

}  // namespace veltrane::ui
