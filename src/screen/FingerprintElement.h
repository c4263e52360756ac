#pragma once

#include <QObject>

class QGroupBox;

namespace tombolix {

class ClickLabel;
class TStartFrm;

// The journal's fingerprint on the draw screen: a small line in a corner,
// out of the winners' way, that the audience's photos take along. Its place
// and font are edited on a panel of its own like the other elements.
class FingerprintElement : public QObject {
public:
    // The element and its edit panel on `screen`, both hidden until shown.
    explicit FingerprintElement(TStartFrm& screen);

    ClickLabel* label() const { return label_; }
    QGroupBox* panel() const { return panel_; }

    // The journal's fingerprint now on the element, noted in the
    // fingerprints file; at every refresh and after every draw.
    void show();
    // Places the element by the settings in memory, kept on the screen.
    void place();

private:
    TStartFrm& screen_;
    ClickLabel* label_;
    QGroupBox* panel_;
};

} // namespace tombolix
