#include "Runtime/ExportGenerated/GameCenterScripting.h"

#include <cstring>

#include "Runtime/GameCenter/IGameCenterScripting.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace GameCenter;

namespace
{
const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

MonoClass* PlatformClass()
{
    const CommonScriptingClasses* common = Common();
    return common != nullptr ? common->gameCenterPlatform : nullptr;
}

// Fills the fields of a boxed record one after the other, in declaration order.
class RecordWriter
{
public:
    explicit RecordWriter(MonoClass* klass)
        : m_Object(klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr), m_Class(klass)
    {
    }
    RecordWriter& String(const std::optional<std::string>& value)
    {
        if (MonoClassField* field = Next())
            mono_field_set_value(m_Object, field, value.has_value() ? MonoStringNew(*value) : nullptr);
        return *this;
    }
    RecordWriter& Null()
    {
        if (MonoClassField* field = Next())
            mono_field_set_value(m_Object, field, nullptr);
        return *this;
    }
    RecordWriter& Int(int32_t value)
    {
        if (MonoClassField* field = Next())
            mono_field_set_value(m_Object, field, &value);
        return *this;
    }
    RecordWriter& Double(double value)
    {
        if (MonoClassField* field = Next())
            mono_field_set_value(m_Object, field, &value);
        return *this;
    }
    // The unboxed record, as a value argument; null when the class is missing.
    void* Value() const { return m_Object != nullptr ? mono_object_unbox(m_Object) : nullptr; }

private:
    MonoClassField* Next()
    {
        if (m_Object == nullptr)
            return nullptr;
        for (;;)
        {
            MonoClassField* field = mono_class_get_fields(m_Class, &m_Iterator);
            if (field == nullptr)
                return nullptr;
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
                return field;
        }
    }
    MonoObject* m_Object;
    MonoClass* m_Class;
    void* m_Iterator = nullptr;
};

RecordWriter WriteScore(MonoClass* klass, const GcScoreData& score)
{
    RecordWriter writer(klass);
    writer.String(score.category).Int(score.valueLow).Int(score.valueHigh).Int(score.date);
    writer.String(score.formattedValue).String(score.playerID).Int(score.rank);
    return writer;
}

MonoArray* ScoreArray(const std::vector<GcScoreData>& scores)
{
    const CommonScriptingClasses* common = Common();
    if (common == nullptr || common->gcScoreData == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), common->gcScoreData, scores.size());
    for (size_t i = 0; i < scores.size(); ++i)
        mono_value_copy_array(array, int(i), WriteScore(common->gcScoreData, scores[i]).Value(), 1);
    return array;
}

void CallOn(GameCenterManagedObject object, const char* method, void** parameters)
{
    MonoObject* target = object != 0 ? scripting_gchandle_get_target(uint32_t(object)) : nullptr;
    if (target == nullptr)
        return;
    MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(target), method, 1);
    if (found == nullptr)
    {
        ErrorString(std::string("Couldn't call method ") + method + " on the leaderboard because it wasn't found.");
        return;
    }
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found, target, parameters, &exception);
    if (exception != nullptr)
        LogException(exception);
}

class GameCenterMonoScripting : public IGameCenterScripting
{
public:
    void Call(const char* method) override { CallStaticMonoMethod(PlatformClass(), method, nullptr); }
    void Call(const char* method, int argument) override
    {
        void* parameters[] = {&argument};
        CallStaticMonoMethod(PlatformClass(), method, parameters);
    }
    void CallWithImage(const char* method, Texture2D* image, int index) override
    {
        void* parameters[] = {image != nullptr ? ObjectToScriptingObjectImpl(image) : nullptr, &index};
        CallStaticMonoMethod(PlatformClass(), method, parameters);
    }
    void CallWithUserProfile(const char* method, const GcUserProfileData& record, int index) override
    {
        const CommonScriptingClasses* common = Common();
        RecordWriter writer(common != nullptr ? common->gcUserProfileData : nullptr);
        writer.String(record.userName).String(record.userID).Int(record.isFriend);
        CallWithRecord(method, writer, index);
    }
    void CallWithAchievementDescription(const char* method, const GcAchievementDescriptionData& record,
                                        int index) override
    {
        const CommonScriptingClasses* common = Common();
        RecordWriter writer(common != nullptr ? common->gcAchievementDescriptionData : nullptr);
        writer.String(record.identifier).String(record.title).Null().String(record.achievedDescription);
        writer.String(record.unachievedDescription).Int(record.hidden).Int(record.points);
        CallWithRecord(method, writer, index);
    }
    void CallWithAchievements(const char* method, const std::vector<GcAchievementData>& records) override
    {
        const CommonScriptingClasses* common = Common();
        if (common == nullptr || common->gcAchievementData == nullptr)
            return;
        MonoArray* array = mono_array_new(mono_domain_get(), common->gcAchievementData, records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            RecordWriter writer(common->gcAchievementData);
            writer.String(records[i].identifier).Double(records[i].percentCompleted).Int(records[i].completed);
            writer.Int(records[i].hidden).Int(records[i].lastReportedDate);
            mono_value_copy_array(array, int(i), writer.Value(), 1);
        }
        void* parameters[] = {array};
        CallStaticMonoMethod(PlatformClass(), method, parameters);
    }
    void CallWithScores(const char* method, const std::vector<GcScoreData>& records) override
    {
        MonoArray* array = ScoreArray(records);
        if (array == nullptr)
            return;
        void* parameters[] = {array};
        CallStaticMonoMethod(PlatformClass(), method, parameters);
    }

    void SetScores(GameCenterManagedObject leaderboard, const std::vector<GcScoreData>& records) override
    {
        void* parameters[] = {ScoreArray(records)};
        CallOn(leaderboard, "SetScores", parameters);
    }
    void SetLocalScore(GameCenterManagedObject leaderboard, const GcScoreData& record) override
    {
        const CommonScriptingClasses* common = Common();
        if (common == nullptr || common->gcScoreData == nullptr)
            return;
        RecordWriter writer = WriteScore(common->gcScoreData, record);
        void* parameters[] = {writer.Value()};
        CallOn(leaderboard, "SetLocalScore", parameters);
    }
    void SetMaxRange(GameCenterManagedObject leaderboard, uint32_t maxRange) override
    {
        void* parameters[] = {&maxRange};
        CallOn(leaderboard, "SetMaxRange", parameters);
    }
    void SetTitle(GameCenterManagedObject leaderboard, const std::optional<std::string>& title) override
    {
        void* parameters[] = {title.has_value() ? MonoStringNew(*title) : nullptr};
        CallOn(leaderboard, "SetTitle", parameters);
    }
    void ReleaseObject(GameCenterManagedObject object) override
    {
        if (object != 0)
            scripting_gchandle_free(uint32_t(object));
    }

private:
    static void CallWithRecord(const char* method, const RecordWriter& writer, int index)
    {
        if (writer.Value() == nullptr)
            return;
        void* parameters[] = {writer.Value(), &index};
        CallStaticMonoMethod(PlatformClass(), method, parameters);
    }
};
} // namespace

IGameCenterScripting& GetGameCenterMonoScripting()
{
    static GameCenterMonoScripting s_Scripting;
    return s_Scripting;
}
