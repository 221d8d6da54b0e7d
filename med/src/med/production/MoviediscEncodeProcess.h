// The renderer's progress during file production: positions become the status dialog's progress,
// pictures its preview, and the dialog's abort flag the renderer's answer.
#pragma once

#include "moviedisc/kmfstatus/Image.h"
#include "vesk/Object.h"

namespace med {

class CEncodeStatusDialog;

class CMoviediscEncodeProcess : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    // total: the movie's length in seconds.
    CMoviediscEncodeProcess(CEncodeStatusDialog* dialog, bool twoPasses, double total);

    void onPosition(int kind, double seconds) override;
    void onImage(moviedisc::kmfstatus::IImage* image) override;
    bool isAborted() override;

    // The progress fraction a position gives, the pass state moved on as by a report.
    double fractionOf(double seconds);
    bool inSecondPass() const { return m_secondPass; }

private:
    CEncodeStatusDialog* m_dialog;
    bool m_twoPasses;
    double m_total;
    bool m_secondPass = false;
    double m_lastPosition = -1.0;
    int m_reports = 0;
};

}  // namespace med
