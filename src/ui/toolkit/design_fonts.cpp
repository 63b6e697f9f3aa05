#include "ui/toolkit/design_fonts.h"

#include <QFont>
#include <QGuiApplication>

namespace veltrane::ui {

const std::vector<DesignFontFamily>& designFontFamilies() {
#ifdef Q_OS_WIN
    // Windows has both faces itself.
    static const std::vector<DesignFontFamily> families = {
        {QStringLiteral("MS Sans Serif"), {}},
        {QStringLiteral("宋体"), {}},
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
