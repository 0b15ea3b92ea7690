#pragma once

#include "reader/zone_reader.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tolveramin {

// Recognition in memory: by default it answers at once with `text`; with `hold` set, the
// recognitions wait until the test finishes them with finish(), as a slow recogniser would.
class FakeZoneReader final : public ZoneReader {
public:
    struct Pending {
        std::shared_ptr<RecognitionBox> box;
        std::function<void()> done;
    };

    void launch(QImage frame, ZoneRecognitionParams params, std::shared_ptr<RecognitionBox> box,
                std::function<void()> done) override
    {
        frames.push_back(frame);
        this->params.push_back(params);
        if (hold) {
            pending.push_back({std::move(box), std::move(done)});
            return;
        }
        box->put(ZoneReading{text, names});
        done();
    }

    // Finishes the oldest held recognition with `reading`.
    void finish(ZoneReading reading)
    {
        Pending p = pending.takeFirst();
        p.box->put(std::move(reading));
        p.done();
    }

    QString text;
    std::optional<QList<NameInk>> names;
    bool hold = false;
    QList<Pending> pending;
    QList<QImage> frames;
    QList<ZoneRecognitionParams> params;
};

}  // namespace tolveramin
