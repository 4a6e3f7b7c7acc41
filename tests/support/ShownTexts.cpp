/*
 * Collects the texts a widget tree puts before a person and checks them for another language's
 * words. shownTexts renders the tree onto a RecordingDevice, whose TextRecorder engine draws
 * nothing and keeps each text item QPainter hands it, with graphics effects switched off for the
 * duration; it then walks the shown widgets breadth-first for tooltips, placeholders, accessible
 * names, titles, button and label texts and actions. menuTexts does the same for a menu and,
 * recursively, its submenus. foreignWords takes either list and reports letters of scripts the
 * language does not write, plus any known word of the other languages that knownWords lists.
 */
#include "support/ShownTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

namespace testsupport {

namespace {

// A paint engine that draws nothing and keeps every text it is asked to draw.
class TextRecorder final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating one itself, so text should arrive here
    // as text items rather than as drawn paths.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Filled while a painter draws on the device, in drawing order, and read once the painter has
    // ended.
    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF&, const QTextItem& item) override {
        // Items of only whitespace are dropped, but a kept text is stored untrimmed, exactly as
        // painted.
        if (!item.text().trimmed().isEmpty()) texts << item.text();
    }

    // Every shape, line and image call is swallowed: only text matters to the tests.
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
};

// A large page of ordinary screen resolution for the recorder.
class RecordingDevice final : public QPaintDevice {
public:
    // paintEngine() is const but must return a usable engine, hence the mutable member; each
    // device has its own recorder, so texts never leak between renders.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecorder engine;

protected:
    // 8000 pixels each way, so a widget up to that size is drawn without being cut off by the page
    // edge.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 8000;
        case PdmWidthMM:
        case PdmHeightMM:
            // Millimetres chosen to agree with 96 dpi: 8000 * 254 / 960 = 2116, and 8000 / 96
            // inches is about 2116.7 mm.
            return 8000 * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a pixel ratio of 1, the scaled ratio is the scale factor itself.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

// For example "QLabel#title", or just "QLabel" when the object has no name.
QString placeOf(const QWidget* widget) {
    QString where = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) where += QLatin1Char('#') + widget->objectName();
    return where;
}

void add(QList<ShownText>& out, const QString& text, const QString& where) {
    if (!text.trimmed().isEmpty()) out << ShownText{text, where};
}

// Looks at every descendant, not only direct children, since any skipped widget anywhere below
// forbids drawing the subtree in one go.
bool containsSkipped(QWidget* widget, const std::function<bool(QWidget*)>& skip) {
    if (!skip) return false;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (skip(child)) return true;
    return false;
}

// Draws the widget, with its children unless one of them is left out: then each child on its own.
void paintTexts(QWidget* widget, const std::function<bool(QWidget*)>& skip, QList<ShownText>& out) {
    if (skip && skip(widget)) return;
    RecordingDevice device;
    // When nothing below is skipped, one render with DrawChildren covers the whole subtree, and
    // every text it paints is credited to this widget.
    const bool whole = !containsSkipped(widget, skip);
    {
        // Scoped so the painter ends before the recorded texts are read and before the device it
        // paints on goes away.
        QPainter painter(&device);
        widget->render(&painter, QPoint(), QRegion(),
                       whole ? QWidget::RenderFlags(QWidget::DrawChildren) : QWidget::RenderFlags());
    }
    for (const QString& text : std::as_const(device.engine.texts)) add(out, text, placeOf(widget));
    if (whole) return;
    // Otherwise the widget was drawn alone, and each shown, non-window direct child is drawn the
    // same way; hidden children and separate windows add nothing.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden() && !child->isWindow()) paintTexts(child, skip, out);
}

// The texts a widget carries besides what it paints.
void carriedTexts(QWidget* widget, QList<ShownText>& out) {
    const QString where = placeOf(widget);
    // Carried texts overlap painted ones: a label's or button's text usually appears twice in the
    // result, once painted and once carried.
    add(out, widget->toolTip(), where + QStringLiteral(" tooltip"));
    add(out, widget->accessibleName(), where + QStringLiteral(" accessible name"));
    // A title only counts for a window, since a child's title is never shown.
    if (widget->isWindow()) add(out, widget->windowTitle(), where + QStringLiteral(" title"));
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        add(out, field->placeholderText(), where + QStringLiteral(" placeholder"));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        add(out, plain->placeholderText(), where + QStringLiteral(" placeholder"));
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        add(out, rich->placeholderText(), where + QStringLiteral(" placeholder"));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(out, button->text(), where);
    if (auto* label = qobject_cast<QLabel*>(widget)) add(out, label->text(), where);
    // Separators carry no text a person reads and are passed over.
    for (QAction* action : widget->actions())
        if (!action->isSeparator()) add(out, action->text(), where + QStringLiteral(" action"));
}

} // namespace

QList<ShownText> shownTexts(QWidget* root, const std::function<bool(QWidget*)>& skip) {
    QList<ShownText> out;
    // A skipped root yields an empty list, just as a null root does.
    if (!root || (skip && skip(root))) return out;
    // Effects (shadows, fades) draw their widget into a picture of their own, out of the
    // recorder's sight: they are off while the texts are read.
    QList<QPointer<QGraphicsEffect>> effects;
    // All descendants, hidden ones included, so that no enabled effect is left on during the
    // render.
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all << root;
    for (QWidget* w : std::as_const(all))
        if (QGraphicsEffect* effect = w->graphicsEffect(); effect && effect->isEnabled()) {
            effect->setEnabled(false);
            // Held through QPointer so that one deleted during rendering is not touched again;
            // only the effects that were on before are turned back on.
            effects << effect;
        }
    paintTexts(root, skip, out);
    for (const QPointer<QGraphicsEffect>& effect : std::as_const(effects))
        if (effect) effect->setEnabled(true);

    // The list grows while it is walked, which is why an index is used instead of an iterator; a
    // skipped or hidden child is never added, so its whole subtree drops out.
    QList<QWidget*> widgets{root};
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        carriedTexts(w, out);
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && !(skip && skip(child))) widgets << child;
    }
    return out;
}

QList<ShownText> menuTexts(QMenu* menu) {
    QList<ShownText> out;
    if (!menu) return out;
    // Each entry is credited to "menu <title>"; a submenu's entries carry the submenu's own title.
    const QString where = QStringLiteral("menu ") + menu->title();
    add(out, menu->title(), QStringLiteral("menu title"));
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        add(out, action->text(), where);
        // A tooltip identical to the entry's text is passed on as an empty string, which add()
        // drops, so the same words are not reported twice.
        add(out, action->toolTip() == action->text() ? QString() : action->toolTip(), where);
        // Submenus are collected recursively, with their titles and entries appended after the
        // parent entry.
        if (action->menu()) out << menuTexts(action->menu());
    }
    return out;
}

// The table is built once, on first use; a language it lacks gets an empty list rather than an
// error.
const QStringList& knownWords(const std::string& language) {
    // Words each interface uses and no other here does: any of them in the interface of another
    // language is a text that was not translated, or one taken from the wrong table.
    static const std::map<std::string, QStringList> words{
        {"en", {"save",       "cancel",  "close",      "print",      "settings",  "loading",    "waiting",
                "dark",       "light",   "sound",      "dictation",  "preview",   "configured", "quit",
                "copy",       "paste",   "overwrite",  "keep",       "discard",   "later",      "found",
                "failed",     "unknown", "connected",  "disconnect", "search",    "matches",    "hide",
                "split",      "clear",   "refresh",    "weekly",     "listening", "find",       "replace",
                "the",        "and",     "with",       "select",     "new",       "delete",     "edit",
                "changed",    "changes", "line",       "beam",       "ago",       "window",     "folder",
                "open",       "always",  "outside",    "launch",     "bell",      "click",      "create",
                "private",    "staged",  "modified",   "deleted",    "conflict",  "ready",      "done",
                "formatting", "invalid", "characters", "could",      "language",  "opacity",    "blur",
                "size"}},
        {"de", {"datei",         "dateien",
                "drucken",       "bereit",
                "konflikt",      "lade",
                "zurückgesetzt", "gerade",
                "eben",          "keine",
                "kein",          "abbrechen",
                "speichern",     "öffnen",
                "schließen",     "einstellungen",
                "fehler",        "nicht",
                "und",           "oder",
                "wurde",         "verbindung",
                "verwerfen",     "später",
                "überschreiben", "neu",
                "laden",         "behalten",
                "ungesicherter", "gefunden",
                "geändert",      "ausgabe",
                "festplatte",    "fertig",
                "kopiert",       "sichtbar",
                "angemeldet",    "netzwerkfehler",
                "formatierung",  "fehlgeschlagen",
                "bereits",       "ignoriert",
                "sprache",       "dunkel",
                "hell",          "diktat",
                "vorschau",      "mitteilung",
                "beenden",       "suchen",
                "ersetzen",      "wird",
                "mit",           "der",
                "deckkraft",     "schrift",
                "fenster"}},
        {"fr", {"enregistrer", "annuler", "fichier", "réglages", "ouvrir",     "fermer",    "erreur",
                "aucun",       "aucune",  "modifié", "dossier",  "rechercher", "remplacer", "onglet",
                "fenêtre",     "une",     "pas",     "jour",     "sombre",     "dictée",    "aperçu",
                "langue",      "opacité", "flou",    "quitter"}},
        {"es", {"guardar", "cancelar",      "archivo",    "ajustes",  "abrir",      "cerrar", "pestaña",
                "carpeta", "buscar",        "reemplazar", "ventana",  "oscuro",     "sonido", "dictado",
                "ningún",  "actualización", "idioma",     "opacidad", "desenfoque", "salir"}},
        {"it", {"salva",         "annulla",  "impostazioni", "apri",   "chiudi",    "scheda",    "cartella",
                "sostituisci",   "finestra", "scuro",        "suono",  "dettatura", "nessun",    "nessuna",
                "aggiornamento", "gli",      "della",        "lingua", "opacità",   "sfocatura", "esci"}},
        {"tr",
         {"kaydet", "iptal", "dosya", "ayarlar", "kapat", "sekme", "klasör", "değiştir", "pencere", "koyu",
          "dikte", "bir", "yok", "güncelleme", "dil", "saydamlık", "bulanıklık", "çık"}},
        {"ja", {"設定", "ファイル", "キャンセル", "保存して", "開く", "閉じる", "タブ", "ウィンドウ"}},
        {"zh", {"设置", "文件", "打开", "关闭", "请", "没有", "错误", "标签页", "窗口", "语言"}},
        {"ru", {"Настройки", "файл", "Сохранить", "Отмена", "Открыть", "Закрыть", "вкладка", "окно"}},
        {"ar", {"الإعدادات", "الملف", "حفظ", "إلغاء", "فتح", "إغلاق", "تبويب", "النافذة"}},
    };
    // Static, so the reference returned for an unknown language stays valid after the call
    // returns.
    static const QStringList none;
    const auto it = words.find(language);
    return it != words.end() ? it->second : none;
}

namespace {

enum class Script { latin, cyrillic, arabic, kana, han };

// The scripts of letters a language writes its interface in (Latin letters serve every language:
// names such as "GitHub" and "Chrome" stand as they are).
bool writes(const std::string& language, Script script) {
    // Han serves both Japanese and Chinese, while kana is for Japanese alone; a Cyrillic letter in
    // a German text therefore counts as foreign.
    switch (script) {
    case Script::latin:
        return true;
    case Script::cyrillic:
        return language == "ru";
    case Script::arabic:
        return language == "ar";
    case Script::kana:
        return language == "ja";
    case Script::han:
        return language == "ja" || language == "zh";
    }
    return false;
}

// Only these script blocks are classified; digits, punctuation, Latin and any other letters give
// no script and are never reported by the script check.
std::optional<Script> scriptOf(char32_t c) {
    if (c >= 0x0400 && c <= 0x04FF) return Script::cyrillic;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::arabic;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return Script::kana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) return Script::han;
    return std::nullopt;
}

// Checks UTF-16 units below 0x0400, so "schließen", "réglages" and "değiştir" count as Latin words
// and are matched whole, while Cyrillic, Arabic and CJK words are matched as parts.
bool isLatinWord(const QString& word) {
    for (const QChar c : word)
        if (c.unicode() >= 0x0400) return false;
    return true;
}

} // namespace

QStringList foreignWords(const QList<ShownText>& texts, const std::string& language) {
    static const std::vector<std::string> languages{"en", "de", "tr", "es", "fr",
                                                    "it", "ar", "ja", "zh", "ru"};
    QStringList found;
    // Each report names the word, the whole text it was found in, and where that text came from.
    const auto report = [&found](const QString& word, const ShownText& shown) {
        found << QStringLiteral("%1 in \"%2\" (%3)").arg(word, shown.text, shown.where);
    };
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}\\p{M}]+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    // The language picker names each language in its own words, as pickers do.
    static const QStringList ownNames{"English",  "Deutsch", "Türkçe", "Español", "Français",
                                      "Italiano", "العربية", "日本語", "中文",    "Русский"};
    for (const ShownText& shown : texts) {
        // Only a text that is exactly a language's own name is exempt; "Deutsch" inside a longer
        // sentence is still checked.
        if (ownNames.contains(shown.text)) continue;
        // Letters of a script the language does not write in.
        for (const char32_t c : shown.text.toUcs4()) {
            const std::optional<Script> script = scriptOf(c);
            if (script && !writes(language, *script)) {
                report(QString::fromUcs4(&c, 1), shown);
                // One foreign letter per text is enough: the rest of that text's letters are not
                // reported again.
                break;
            }
        }
        // Known words of the other languages.
        QStringList words;
        // Runs of letters and combining marks, lowercased: "Save changes?" gives "save" and
        // "changes".
        for (auto it = wordPattern.globalMatch(shown.text); it.hasNext();)
            words << it.next().captured().toLower();
        for (const std::string& other : languages) {
            if (other == language) continue;
            for (const QString& known : knownWords(other)) {
                // Whole-word matching keeps "the" from matching inside "there"; scripts without
                // spaces, such as "设置", can only be found as parts of a longer text.
                const bool hit = isLatinWord(known) ? words.contains(known.toLower())
                                                    : shown.text.contains(known, Qt::CaseInsensitive);
                // Each known word is reported at most once per text, though one text may yield
                // several reports from several languages.
                if (hit) report(known, shown);
            }
        }
    }
    return found;
}

} // namespace testsupport
