#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"

#include <gtk/gtk.h>
#include <SDL2/SDL.h>

#include <cmath>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// GTK and the libraries below it keep caches for the life of the process; sanitizer runs that show the
// dialog would report them as leaks. A program's own list takes precedence over this one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libatk\n"
           "leak:libgdk_pixbuf\nleak:libepoxy\nleak:libX11\nleak:libmonosgen-2.0\nleak:libmono-2.0\nleak:libdbus-1\n";
}

namespace
{
    // The dialog's reads fall back to the defaults it registered while nothing is stored.
    int ReadRegisteredInt(const char* key, int registered) { return PlayerPrefs::GetInt(key, registered); }

    bool EnsureGtk()
    {
        static bool s_Tried = false;
        static bool s_Ready = false;
        if (!s_Tried)
        {
            s_Tried = true;
            // Numbers keep the C locale: the engine parses and prints them.
            gtk_disable_setlocale();
            s_Ready = gtk_init_check(nullptr, nullptr) != FALSE;
        }
        return s_Ready;
    }

    void RunPendingEvents()
    {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }

    // The small window that asks for a key or an axis; its key and mouse-button events go to the input
    // manager, since the player's own event route does not run while the dialog does.
    class CaptureWindow
    {
    public:
        CaptureWindow(IInputConfiguration& input, const std::string& text) : m_Input(input)
        {
            if (!EnsureGtk())
            {
                printf_console("Can't show input window\n");
                return;
            }
            m_Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_window_set_title(GTK_WINDOW(m_Window), "Configure Input");
            gtk_window_set_modal(GTK_WINDOW(m_Window), TRUE);
            gtk_window_set_resizable(GTK_WINDOW(m_Window), FALSE);
            gtk_container_set_border_width(GTK_CONTAINER(m_Window), 16);
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
            GtkWidget* label = gtk_label_new(text.c_str());
            gtk_widget_set_name(label, "KeyLabel");
            GtkWidget* spinner = gtk_spinner_new();
            gtk_spinner_start(GTK_SPINNER(spinner));
            gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(box), spinner, FALSE, FALSE, 0);
            gtk_container_add(GTK_CONTAINER(m_Window), box);
            gtk_widget_add_events(m_Window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
            g_signal_connect(m_Window, "key-press-event", G_CALLBACK(&CaptureWindow::OnKey), this);
            g_signal_connect(m_Window, "key-release-event", G_CALLBACK(&CaptureWindow::OnKey), this);
            g_signal_connect(m_Window, "button-press-event", G_CALLBACK(&CaptureWindow::OnButton), this);
            g_signal_connect(m_Window, "button-release-event", G_CALLBACK(&CaptureWindow::OnButton), this);
            g_signal_connect(m_Window, "delete-event", G_CALLBACK(gtk_true), nullptr);
            gtk_widget_show_all(m_Window);
            gtk_window_present(GTK_WINDOW(m_Window));
        }

        ~CaptureWindow()
        {
            if (m_Window == nullptr)
                return;
            gtk_widget_destroy(m_Window);
            RunPendingEvents();
        }

        // One turn of the window's modal run.
        void RunOnce()
        {
            if (m_Window != nullptr)
                RunPendingEvents();
            g_usleep(5000);
        }

    private:
        static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self)
        {
            const int code = KeyCodeFromGdkKeyval(gdk_keyval_to_lower(event->keyval));
            if (code != 0)
                static_cast<CaptureWindow*>(self)->m_Input.SetKeyState(code, event->type == GDK_KEY_PRESS);
            return TRUE;
        }

        static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self)
        {
            if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
                return TRUE;
            const int code = KeyCodeFromGdkButton(event->button);
            if (code != 0)
                static_cast<CaptureWindow*>(self)->m_Input.SetKeyState(code, event->type == GDK_BUTTON_PRESS);
            return TRUE;
        }

        IInputConfiguration& m_Input;
        GtkWidget* m_Window = nullptr;
    };

    class ScreenSelectorDialog
    {
    public:
        explicit ScreenSelectorDialog(const ScreenSelectorSetup& setup) : m_Setup(setup) {}

        ScreenSelectorResult Run()
        {
            Build();
            while (!m_Done)
                gtk_main_iteration();
            gtk_widget_destroy(m_Window);
            RunPendingEvents();
            return m_Result;
        }

    private:
        enum
        {
            kResolutionTableTag = 0,
            kInputTableTag = 1
        };

        void Build()
        {
            m_Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_window_set_title(GTK_WINDOW(m_Window), m_Setup.title.c_str());
            gtk_window_set_position(GTK_WINDOW(m_Window), GTK_WIN_POS_CENTER);
            gtk_container_set_border_width(GTK_CONTAINER(m_Window), 12);
            g_signal_connect(m_Window, "delete-event", G_CALLBACK(&ScreenSelectorDialog::OnWindowWillClose), this);

            GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
            GtkWidget* notebook = gtk_notebook_new();
            gtk_notebook_append_page(GTK_NOTEBOOK(notebook), BuildGraphicsPage(), gtk_label_new("Graphics"));
            gtk_notebook_append_page(GTK_NOTEBOOK(notebook), BuildInputPage(), gtk_label_new("Input"));
            gtk_box_pack_start(GTK_BOX(content), notebook, TRUE, TRUE, 0);

            m_OptionKey = gtk_check_button_new_with_mnemonic("Show this dialog only when the _Alt key is held");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_OptionKey),
                                         ReadRegisteredInt(kPressAltToDisplayKey, m_Setup.defaultPressAltToDisplay ? 1 : 0) != 0);
            gtk_box_pack_start(GTK_BOX(content), m_OptionKey, FALSE, FALSE, 0);

            GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
            gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
            gtk_box_set_spacing(GTK_BOX(buttons), 6);
            GtkWidget* quit = gtk_button_new_with_mnemonic("_Quit");
            GtkWidget* saveAndQuit = gtk_button_new_with_mnemonic("_Save and Quit");
            GtkWidget* play = gtk_button_new_with_mnemonic("_Play!");
            g_signal_connect(quit, "clicked", G_CALLBACK(&ScreenSelectorDialog::OnQuit), this);
            g_signal_connect(saveAndQuit, "clicked", G_CALLBACK(&ScreenSelectorDialog::OnSaveAndQuit), this);
            g_signal_connect(play, "clicked", G_CALLBACK(&ScreenSelectorDialog::OnPlay), this);
            gtk_container_add(GTK_CONTAINER(buttons), quit);
            gtk_container_add(GTK_CONTAINER(buttons), saveAndQuit);
            gtk_container_add(GTK_CONTAINER(buttons), play);
            gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
            gtk_container_add(GTK_CONTAINER(m_Window), content);

            gtk_widget_set_can_default(play, TRUE);
            gtk_window_set_default(GTK_WINDOW(m_Window), play);
            gtk_widget_show_all(m_Window);
            gtk_widget_grab_focus(m_ScreenResolution);
            gtk_window_present(GTK_WINDOW(m_Window));
        }

        GtkWidget* BuildGraphicsPage()
        {
            GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
            gtk_container_set_border_width(GTK_CONTAINER(page), 8);

            GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
            for (const ScreenSelectorSetup::Resolution& resolution : m_Setup.resolutions)
            {
                GtkTreeIter iter;
                gtk_list_store_append(store, &iter);
                gtk_list_store_set(store, &iter, 0, Format("%d x %d", resolution.width, resolution.height).c_str(), -1);
            }
            m_ScreenResolution = MakeTable(store, kResolutionTableTag, {"Screen resolution"});
            g_object_unref(store);
            const int row = FindClosestResolutionRow(m_Setup.resolutions, ReadRegisteredInt(kResolutionWidthKey, m_Setup.defaultWidth),
                                                     ReadRegisteredInt(kResolutionHeightKey, m_Setup.defaultHeight));
            if (row >= 0)
            {
                GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
                gtk_tree_view_set_cursor(GTK_TREE_VIEW(m_ScreenResolution), path, nullptr, FALSE);
                gtk_tree_path_free(path);
            }
            GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_widget_set_size_request(scroller, 320, 160);
            gtk_container_add(GTK_CONTAINER(scroller), m_ScreenResolution);
            gtk_box_pack_start(GTK_BOX(page), scroller, TRUE, TRUE, 0);

            m_Windowed = gtk_check_button_new_with_mnemonic("_Windowed");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_Windowed),
                                         ReadRegisteredInt(kFullscreenKey, m_Setup.defaultIsFullScreen ? 1 : 0) == 0);
            gtk_box_pack_start(GTK_BOX(page), m_Windowed, FALSE, FALSE, 0);

            GtkWidget* frame = gtk_frame_new("Graphics quality");
            GtkWidget* qualities = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
            const int levelCount = int(m_Setup.qualityNames.size());
            const int selected = ClampQualityIndex(ReadRegisteredInt(kGraphicsQualityKey, m_Setup.defaultQuality), levelCount);
            GtkWidget* first = nullptr;
            for (int i = 0; i < levelCount; ++i)
            {
                GtkWidget* cell = gtk_radio_button_new_with_label_from_widget(first ? GTK_RADIO_BUTTON(first) : nullptr,
                                                                              m_Setup.qualityNames[size_t(i)].c_str());
                g_object_set_data(G_OBJECT(cell), "tag", GINT_TO_POINTER(i));
                if (first == nullptr)
                    first = cell;
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cell), i == selected);
                gtk_box_pack_start(GTK_BOX(qualities), cell, FALSE, FALSE, 0);
                m_GraphicsQuality.push_back(cell);
            }
            gtk_container_add(GTK_CONTAINER(frame), qualities);
            gtk_box_pack_start(GTK_BOX(page), frame, FALSE, FALSE, 0);
            return page;
        }

        GtkWidget* BuildInputPage()
        {
            m_InputStore = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
            m_Input = MakeTable(m_InputStore, kInputTableTag, {"Input", "Primary", "Secondary"});
            g_object_unref(m_InputStore);
            ReloadInputTable();
            g_signal_connect(m_Input, "button-press-event", G_CALLBACK(&ScreenSelectorDialog::OnInputClicked), this);
            GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_widget_set_size_request(scroller, 320, 200);
            gtk_container_add(GTK_CONTAINER(scroller), m_Input);
            return scroller;
        }

        GtkWidget* MakeTable(GtkListStore* store, int tag, std::initializer_list<const char*> titles)
        {
            GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
            g_object_set_data(G_OBJECT(view), "tag", GINT_TO_POINTER(tag));
            int column = 0;
            for (const char* title : titles)
            {
                GtkTreeViewColumn* viewColumn =
                    gtk_tree_view_column_new_with_attributes(title, gtk_cell_renderer_text_new(), "text", column, nullptr);
                g_object_set_data(G_OBJECT(viewColumn), "column", GINT_TO_POINTER(column));
                gtk_tree_view_column_set_expand(viewColumn, TRUE);
                gtk_tree_view_append_column(GTK_TREE_VIEW(view), viewColumn);
                ++column;
            }
            g_signal_connect(view, "key-press-event", G_CALLBACK(&ScreenSelectorDialog::OnTableKey), this);
            return view;
        }

        void ReloadInputTable()
        {
            gtk_list_store_clear(m_InputStore);
            m_InputRows.clear();
            if (m_Setup.input == nullptr)
                return;
            m_InputRows = BuildInputTableRows(*m_Setup.input);
            for (const InputTableRow& row : m_InputRows)
            {
                GtkTreeIter iter;
                gtk_list_store_append(m_InputStore, &iter);
                gtk_list_store_set(m_InputStore, &iter, 0, GetInputTableCell(*m_Setup.input, row, 0).c_str(), 1,
                                   GetInputTableCell(*m_Setup.input, row, 1).c_str(), 2,
                                   GetInputTableCell(*m_Setup.input, row, 2).c_str(), -1);
            }
        }

        void Save()
        {
            GtkTreeModel* model = nullptr;
            GtkTreeIter iter;
            GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_ScreenResolution));
            if (gtk_tree_selection_get_selected(selection, &model, &iter))
            {
                GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
                const int row = gtk_tree_path_get_indices(path)[0];
                gtk_tree_path_free(path);
                if (row >= 0 && row < int(m_Setup.resolutions.size()))
                {
                    PlayerPrefs::SetInt(kResolutionWidthKey, m_Setup.resolutions[size_t(row)].width);
                    PlayerPrefs::SetInt(kResolutionHeightKey, m_Setup.resolutions[size_t(row)].height);
                }
            }
            PlayerPrefs::SetInt(kFullscreenKey, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_Windowed)) ? 0 : 1);
            for (GtkWidget* cell : m_GraphicsQuality)
                if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(cell)))
                    PlayerPrefs::SetInt(kGraphicsQualityKey, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), "tag")));
            PlayerPrefs::SetInt(kPressAltToDisplayKey, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_OptionKey)) ? 1 : 0);
            SelectDisplayUnderDialog();
            PlayerPrefs::Sync();
        }

        // The SDL display under the centre of the dialog, when exactly one holds it.
        void SelectDisplayUnderDialog()
        {
            if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
                return;
            int x = 0, y = 0, width = 0, height = 0;
            gtk_window_get_position(GTK_WINDOW(m_Window), &x, &y);
            gtk_window_get_size(GTK_WINDOW(m_Window), &width, &height);
            const SDL_Point centre = {x + width / 2, y + height / 2};
            int found = -1, count = 0;
            for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
            {
                SDL_Rect bounds;
                if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&centre, &bounds))
                {
                    found = display;
                    ++count;
                }
            }
            if (count != 1)
                return;
            SetDisplayID(unsigned(found));
            if (ScreenManagerLinux* screen = dynamic_cast<ScreenManagerLinux*>(GetScreenManagerPtr()))
                screen->SetDisplayID(found);
        }

        void Finish(ScreenSelectorResult result)
        {
            m_Result = result;
            m_Done = true;
        }

        static void OnPlay(GtkButton*, gpointer self)
        {
            ScreenSelectorDialog& dialog = *static_cast<ScreenSelectorDialog*>(self);
            dialog.m_PlayPressed = true;
            dialog.Save();
            dialog.Finish(ScreenSelectorResult::Play);
        }

        static void OnQuit(GtkButton*, gpointer self) { static_cast<ScreenSelectorDialog*>(self)->Finish(ScreenSelectorResult::Quit); }

        static void OnSaveAndQuit(GtkButton*, gpointer self)
        {
            ScreenSelectorDialog& dialog = *static_cast<ScreenSelectorDialog*>(self);
            dialog.Save();
            dialog.Finish(ScreenSelectorResult::SaveAndQuit);
        }

        static gboolean OnWindowWillClose(GtkWidget*, GdkEvent*, gpointer self)
        {
            ScreenSelectorDialog& dialog = *static_cast<ScreenSelectorDialog*>(self);
            if (!dialog.m_PlayPressed)
                dialog.Finish(ScreenSelectorResult::Closed);
            return TRUE;
        }

        // Return or Enter in a table acts as Play.
        static gboolean OnTableKey(GtkWidget*, GdkEventKey* event, gpointer self)
        {
            if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
                return FALSE;
            OnPlay(nullptr, self);
            return TRUE;
        }

        // A click on a binding captures a new one; no text editing starts.
        static gboolean OnInputClicked(GtkWidget* view, GdkEventButton* event, gpointer self)
        {
            ScreenSelectorDialog& dialog = *static_cast<ScreenSelectorDialog*>(self);
            if (event->type != GDK_BUTTON_PRESS || event->button != 1 || dialog.m_Setup.input == nullptr)
                return FALSE;
            GtkTreePath* path = nullptr;
            GtkTreeViewColumn* column = nullptr;
            if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), int(event->x), int(event->y), &path, &column, nullptr, nullptr))
                return FALSE;
            const int row = gtk_tree_path_get_indices(path)[0];
            gtk_tree_path_free(path);
            const int columnIndex = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "column"));
            if (row < 0 || row >= int(dialog.m_InputRows.size()) || columnIndex == 0)
                return FALSE;
            if (EditInputTableCell(*dialog.m_Setup.input, dialog.m_InputRows[size_t(row)], columnIndex))
                dialog.ReloadInputTable();
            return TRUE;
        }

        const ScreenSelectorSetup& m_Setup;
        GtkWidget* m_Window = nullptr;
        GtkWidget* m_ScreenResolution = nullptr;
        GtkWidget* m_Windowed = nullptr;
        std::vector<GtkWidget*> m_GraphicsQuality;
        GtkWidget* m_OptionKey = nullptr;
        GtkWidget* m_Input = nullptr;
        GtkListStore* m_InputStore = nullptr;
        std::vector<InputTableRow> m_InputRows;
        bool m_PlayPressed = false;
        bool m_Done = false;
        ScreenSelectorResult m_Result = ScreenSelectorResult::Closed;
    };
}

ScreenSelectorResult RunScreenSelector(const ScreenSelectorSetup& setup)
{
    const bool pressAlt = PlayerPrefs::GetInt(kPressAltToDisplayKey, setup.defaultPressAltToDisplay ? 1 : 0) != 0;
    if (!EnsureGtk())
    {
        // Without a display no Alt key can be held.
        if (!ShouldShowScreenSelector(pressAlt, false))
            return ScreenSelectorResult::NotShown;
        printf_console("Couldn't load Screen selector nib!\n");
        return ScreenSelectorResult::NoDisplay;
    }
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    const bool altHeld = keymap != nullptr && (gdk_keymap_get_modifier_state(keymap) & GDK_MOD1_MASK) != 0;
    if (!ShouldShowScreenSelector(pressAlt, altHeld))
        return ScreenSelectorResult::NotShown;
    ScreenSelectorDialog dialog(setup);
    return dialog.Run();
}

int GetConfigureButton(IInputConfiguration& input, const std::string& name)
{
    CaptureWindow window(input, Format("Press the button or key for \"%s\"", name.c_str()));
    int key = 0;
    // Keys still held from the click that opened the window do not count.
    do
        input.UpdateInput();
    while (input.ConfigureButton(key));
    while (!input.ConfigureButton(key))
    {
        input.UpdateInput();
        window.RunOnce();
    }
    return key;
}

bool GetConfigureJoyAxis(IInputConfiguration& input, const std::string& name, int& joystick, int& axis)
{
    CaptureWindow window(input, Format("Move the Joystick Axis for \"%s\" or press escape.", name.c_str()));
    int key = 0;
    do
        input.UpdateInput();
    while (input.ConfigureButton(key));
    const std::vector<std::vector<float>> start = input.GetJoystickAxes();
    const int escape = input.StringToKey("escape");
    const int mouse0 = 323;
    for (;;)
    {
        const std::vector<std::vector<float>> now = input.GetJoystickAxes();
        for (size_t row = 1; row < start.size() && row < now.size(); ++row)
        {
            for (size_t k = 0; k < start[row].size() && k < now[row].size(); ++k)
            {
                if (std::fabs(now[row][k] - start[row][k]) >= 0.3F)
                {
                    joystick = int(row);
                    axis = int(k);
                    return true;
                }
            }
        }
        input.UpdateInput();
        window.RunOnce();
        if ((escape != 0 && input.GetKeyDown(escape)) || input.GetKeyDown(mouse0))
            return false;
    }
}
